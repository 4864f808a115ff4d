#pragma once
// The one owner of the frames the program tells the window manager: every
// member move, snap-back, park and maximise goes out from here, on the
// platform's frame thread (see FramePort), and nowhere else.
//
// It holds, per window, what the server was told and what the window last
// reported, and per group what the session told it: the active member, the
// members that follow it and the state the follow rules read (FollowGate).
// Two ordered streams meet here: the platform's reads, and the session's
// commands (the groups' state, and frames it wants somewhere), posted in the
// order the session made them. After each read and each batch of commands
// it pushes what changed since it last told the server.
//
// A new frame of a group's active member that the rules take as it stands
// (`follow`), or as a window dragged with the button held, moves the other
// members at once, here; so does the session's word that it holds or drags
// the group while the button is still held (the members go behind the
// window's latest read). Every other verdict is the session's, which hears
// of the same read on the main thread and asks here first where it stands
// (followed, from before a write, or on its way), once: a read followed
// here is adopted there as it stands, so the two never decide one read
// apart.
//
// A window the session wrote to is not followed on what it reports from
// before the server had the write (see FollowRequest::behindWrites), nor on
// the frame it had before reported again, until it reports the frame
// written or another one after it: landings are judged by the order of
// events, never by time.
//
// The session's own writes carry the read they answer (an adoption of the
// active member's frame): one whose source has reported a newer frame since,
// which was followed here, is left out where the window went on with it, and
// one of a frame a follow here sent already for that read is not sent
// twice. Any other write goes out.
//
// The shown tab bars are kept here too, on the frames they sit on, by the
// rules of BarFollowing: the moment a frame's change is heard (on the
// port's thread, or on its listener that wakes sooner), the bars on it are
// put back on its top edge. The overlay manager tells which bar sits where
// as it places it, and asks where a bar it is about to place belongs.
//
// Commands: any thread (they are posted). Questions: any thread, under the
// owner's lock. Bars: any thread, under the bars' lock. Everything else:
// the port's thread.
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/FramePort.h"
#include "Platform/Uuid.h"
#include "TessalySession/BarFollowing.h"
#include "TessalySession/FollowGate.h"

namespace tessaly {

class FrameOwner final : public FramePort::Owner, public std::enable_shared_from_this<FrameOwner> {
public:
    struct Member {
        WindowID window = 0;
        ProcessID pid = 0;
        friend bool operator==(const Member&, const Member&) = default;
    };
    // One group as the session holds it.
    struct Group {
        WindowID active = 0;
        FollowGroupState state;
        std::vector<Member> movers;  // tab order: what a commit from the active member moves
        friend bool operator==(const Group&, const Group&) = default;
    };
    // The read of `source` a write answers.
    struct Basis {
        WindowID source = 0;
        Rect read;
    };

    // How far an edge read may be from the one told and still have landed.
    static constexpr double tolerance = 4.0;

    // Made with make_shared only; attaches itself to `port`.
    static std::shared_ptr<FrameOwner> make(std::shared_ptr<FramePort> port);
    FrameOwner(const FrameOwner&) = delete;
    FrameOwner& operator=(const FrameOwner&) = delete;

    // ---- Commands ----
    void setGroup(const Uuid& id, Group group);
    void dropGroup(const Uuid& id);
    void setRules(FollowRules rules);
    // No group is followed any more (writes asked for go out still).
    void stopFollowing();
    // The session wants `frame` on the window (`made`: how its
    // accessibility element makes the write where it cannot go at once).
    void write(WindowID window, ProcessID pid, const Rect& frame, std::optional<Basis> basis, FramePort::Made made);
    // A maximise (or its undo) ending at `frame`, made by `made` in its turn.
    void writeMaximized(WindowID window, const Rect& frame, FramePort::Made made);
    // The window is read again and reported as it stands (see reporting).
    void reportAgain(WindowID window);
    // Runs `then` on the port's thread once everything the platform read
    // before this call has been heard here (a question asked then is
    // answered by those reads too).
    void afterReads(std::function<void()> then);

    // While a batch is open, commands wait, and reach the port as one once
    // the last open batch ends: no read is heard between two of them, so
    // the owner never acts on part of what the session did at once (a
    // window that joined a group made its active member, but not yet the
    // frame the session wrote it, and followed where it was dropped).
    class Batch {
    public:
        explicit Batch(FrameOwner& owner);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        FrameOwner& owner_;
    };

    // ---- Reports ----
    // Every read heard here is handed to `reporter` on the port's thread,
    // in the order heard, once it was judged here (and the members moved by
    // it): the session hears of windows' frames and states from here alone,
    // so that whatever it asks here of a read is answered by that read and
    // every one before it. Null: none.
    void setReporter(std::function<void(const FollowRequest&)> reporter);

    // ---- Questions ----
    // Where a read of the window stands here, all of it seen at one moment
    // (a read heard here between two questions would answer them apart).
    struct Standing {
        // The window's latest read, of that frame, was followed here as it
        // stands.
        bool followed = false;
        // The frame is one the window was told since it last reported the
        // one told last: the window passing through on its way there (in a
        // burst of moves its reports come after newer frames were told),
        // not a move of its own.
        bool passing = false;
        // The window's latest read of the frame came before the newest of
        // the `written` writes the session has asked for the window (it was
        // read before that write was made here, or before the server had
        // the writes made to the window), and that write is not of this
        // frame: the window was told another since, and its answer is to
        // come. False for a frame not read here.
        bool beforeWrites = false;
        friend bool operator==(const Standing&, const Standing&) = default;
    };
    Standing standing(WindowID window, const Rect& read, std::uint64_t written) const;
    // What the server was last told of the window's frame, and what the
    // window last reported (for tests).
    std::optional<Rect> told(WindowID window) const;
    std::optional<Rect> reported(WindowID window) const;

private:
    explicit FrameOwner(const std::shared_ptr<FramePort>& port) : port_(port) {}

    // FramePort::Owner.
    void frameRead(const FollowRequest& read) override;
    void push() override;
    void windowGone(WindowID window) override;
    void rootChildChanged(const RootChildChange& change) override;
    bool followBar(const void* bar, const std::optional<BarTarget>& target) override;
    Rect caughtUp(WindowID frame, const Rect& groupFrame) const override;

    struct Told {
        Rect frame;
        bool byWrite = false;  // the session's (else a follow here)
        std::optional<Basis> basis;
    };
    struct Window {
        std::optional<Told> last;  // what the server was last told
        std::deque<Rect> onItsWay;  // told since the window last reported the frame told last
        // The session's last write, until the window reports it or another
        // frame read after the server had it (the window manager's answer,
        // or a move of the window's own after it).
        std::optional<Rect> landing;
        std::uint64_t writes = 0;       // the session's writes asked for, made here or left out
        std::optional<Rect> lastWrite;  // the frame of the newest of them
        // Where the window was last read when the newest of them was asked
        // for: read again after it, that frame is no answer to it (a window
        // manager reports an unchanged frame again as it restacks or
        // activates the window).
        std::optional<Rect> beforeLastWrite;
        bool lastWriteReported = false;  // read where the newest write put it since
        struct Read {
            Rect frame;
            std::uint64_t writesBefore = 0;  // `writes` when it was read
            bool behindWrites = false;
        };
        std::deque<Read> reads;  // the latest reads, newest last
        Size increments;
        std::optional<Rect> followed;  // the latest read followed as it stands
        std::optional<FollowRequest> judged;  // the latest read, unless a landing
        std::optional<bool> minimized;        // as the latest read has it
    };
    struct Out {
        WindowID window = 0;
        ProcessID pid = 0;
        Rect frame;
        FramePort::Made made;
        bool later = false;  // a maximise: made elsewhere, in its turn
    };
    struct FollowedBar {
        BarTarget target;
        BarFollowing::Bar bar;
    };

    // Under mutex_, on the port's thread.
    void run(std::function<void(FrameOwner&)> command);
    void judge(const FollowRequest& read);
    void tell(Out out, Told told);
    bool isLanding(Window& window, const FollowRequest& read);
    FollowVerdict verdictOn(const Group& group, const FollowRequest& read) const;
    // Sends the group's members to `read`'s frame (`followed`: taken as it
    // stands, else kept behind the window while it is dragged).
    void moveMembers(const Group& group, const FollowRequest& read, bool followed);
    // The session holds or drags the group: its members go behind the
    // active member where it was read last, not at its next move (which
    // does not come while the pointer rests), nor where the session parked
    // them from an older read.
    void keepBehind(const Group& group);
    // The session asked for a write of `frame` to the window (made or not).
    void noteAsked(WindowID window, const Rect& frame);
    bool isStale(WindowID window, const Basis& basis) const;
    bool isLanded(const Rect& read, const Rect& told, Size increments) const;
    bool wasFollowed(const Window& w, const Rect& read) const;
    bool isPassing(const Window& w, const Rect& read) const;
    bool isBeforeWrites(const Window& w, const Rect& read, std::uint64_t written) const;
    const Window* find(WindowID window) const;
    double now() const;  // the port's clock
    void forgetBar(std::unordered_map<const void*, FollowedBar>::iterator bar);

    // Held weakly: what is posted to the port holds the owner.
    const std::weak_ptr<FramePort> port_;
    std::mutex batchMutex_;  // before mutex_, never inside it
    int batches_ = 0;        // open
    std::vector<std::function<void(FrameOwner&)>> batched_;
    mutable std::mutex mutex_;
    std::map<Uuid, Group> groups_;
    std::unordered_map<WindowID, Uuid> byActive_;
    FollowRules rules_;
    // When each window's minimised state last changed, as read here, while
    // its frames may be no one's (see FollowRules::minimizeQuietPeriod).
    std::map<WindowID, double> minimizeChanged_;
    std::unordered_map<WindowID, Window> windows_;
    std::vector<Out> out_;  // what the next push sends, in order
    std::vector<WindowID> readsAgain_;  // asked for by the commands run, read once they are done
    std::function<void(const FollowRequest&)> reporter_;
    // The bars kept on their frames, and what the root's children were
    // reported at lately: under a lock of their own, so that a bar's move
    // heard on the port's listener never waits for a read of a member.
    mutable std::mutex barMutex_;
    std::unordered_map<const void*, FollowedBar> bars_;
    std::unordered_set<WindowID> barWindows_;  // their strips and backings
    BarFollowing barFrames_;
};

}  // namespace tessaly
