#pragma once
// The X11 backend's shared state: one connection for requests, the window
// reader over it, and one event reader thread (started on first use) whose
// events are fanned out to every subscriber. Each platform service of the
// backend holds a shared reference to it.
//
// The window reader remembers owners, frame extents and the window manager's
// abilities for writes (X11WindowCache); the event reader keeps that memory
// current and is started by the first write when nobody subscribed before.
#include "Platform/DispatchQueue.h"
#include "Platform/Types.h"
#include "Platform/Lifetime.h"
#include "Platform/FramePort.h"
#include "Platform/HeldWrites.h"
#include "Platform/Subscription.h"
#include "Platform/X11/X11ButtonState.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11EventReader.h"
#include "Platform/X11/X11Monitors.h"
#include "Platform/X11/X11WindowCache.h"
#include "Platform/X11/X11Windows.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessaly {

class X11Backend : public std::enable_shared_from_this<X11Backend> {
public:
    // Connects to `display` (empty: $DISPLAY); nullptr without an X server.
    static std::shared_ptr<X11Backend> open(const std::string& display = {});
    ~X11Backend();
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    const std::string& display() const { return display_; }
    const X11Connection& connection() const { return *x_; }
    const X11Windows& windows() const { return windows_; }
    // The left button as the event reader last saw it (no round trip).
    const X11ButtonState& buttons() const { return buttons_; }
    // How often the event reader's thread waited for the server, handling
    // an event, following members or running a subscriber's handler (see
    // X11EventReader::serverWaits); 0 before it runs. With a work queue
    // (setWorkQueue) it never should; without one, what waits for the
    // server runs on that thread.
    std::uint64_t readerWaits();

    // Runs `handler` on the event reader's thread for every event from now
    // on, while the handle lives; the reader starts with the first
    // subscription. An empty handle when the reader cannot start.
    // Ending the handle is synchronous: once cancel() returns the handler
    // neither runs nor will run. It may be ended from inside a handler. A
    // subscriber ends its handle before it lets go of the backend, so that
    // the last reference is never dropped on the reader's own thread (which
    // cannot join itself). `first` handlers hear of an event before every
    // other one (right after the member follow), in the order they came.
    enum class Precedence { first, normal };
    Subscription subscribe(X11EventReader::Handler handler, Precedence precedence = Precedence::normal);
    // For a subscriber whose handler may ask the server: where each event
    // goes. `skip`: not to it. `reader`: to the handler on the reader's
    // thread, as subscribe does, unless earlier events still wait for it on
    // the work queue (then behind them). `worker`: on the work queue (see
    // setWorkQueue), so that the reader goes on reading, and members go on
    // following, while the server answers. Asked on the reader's thread: it
    // must not wait.
    enum class Turn { skip, reader, worker };
    using Placement = std::function<Turn(const X11Event&)>;
    // Like subscribe, with the handler placed by `place`: it hears of the
    // events in the order they came, one at a time, wherever it runs. Ending
    // the handle is synchronous in the same way (it waits for a handler
    // running on the work queue); the events still waiting are dropped.
    // Without a work queue every event goes to the reader's thread.
    Subscription subscribeInTurn(Placement place, X11EventReader::Handler handler);
    // Starts the event reader now (its connection, and what it watches of
    // every client) rather than at the first subscription, and reads every
    // client and the monitors into memory; from any thread. False when the
    // reader cannot start.
    bool startWatching();

    // The monitors (see X11Monitors), read once and kept while the reader
    // runs, until it reports what may change them (RandR, the root resized,
    // a strut or the work area, a client that came or went, another window
    // manager); dropped before any subscriber hears of that report. Asking
    // starts the reader. Callers on several threads at once share one read.
    // From any thread.
    std::vector<X11Monitor> monitors() const;

    // Runs `handler` once, on the event reader's thread, when the X server
    // goes away (the connection breaks): nothing of the backend works any
    // more, and the program is expected to leave. Starts the event reader
    // if it did not run; false when it cannot start (no server already).
    bool setConnectionLostHandler(std::function<void()> handler);

    // Hears, on the reader's thread and under its dispatch, of every client's
    // new frame and state and every root child's change the moment they are read
    // (before any subscriber), of the end of each batch of work posted
    // here, and of a client's end.
    class FrameSink {
    public:
        virtual ~FrameSink() = default;
        virtual void frameRead(const FollowRequest& read) = 0;
        virtual void rootChildChanged(const RootChildChange& /*change*/) {}
        virtual void batchEnded() = 0;
        virtual void windowGone(WindowID window) = 0;
    };
    // Held weakly; null: none.
    void setFrameSink(std::weak_ptr<FrameSink> sink);
    // Any thread: runs `work` on the reader's thread, in its dispatch, after
    // the events read before it, then the frame sink's batch end. Starts
    // the reader; dropped when it cannot start.
    void post(std::function<void()> work);
    // The reader's thread, in its dispatch: the frame sink reads the client
    // again as it stands now, also where nothing changed (see
    // FramePort::readAgain).
    void readAgain(xcb_window_t window);

    // Where the work an event brings that waits for the server goes (a write
    // made again once its window is unmaximised, a restore that waited for
    // a minimise): off the reader's thread, so that the moves read after it
    // are followed at once. Null: on the reader's thread.
    void setWorkQueue(std::shared_ptr<DispatchQueue> queue);

    // Waits until the event reader has taken in every event the server sent
    // before this call, at most `patience`: what is answered from memory
    // then knows of every change made before (a window shown a moment ago).
    // True at once when nothing is answered from memory. Not from the
    // reader's own thread.
    bool catchUp(std::chrono::milliseconds patience);

    // Puts a mark behind every request made so far on the request
    // connection (not flushed), and answers its number; marks are seen by
    // the reader in number order, and marksSeen() tells how many it has
    // taken in: once it has seen this one, every event the server sent
    // after those requests is read. 0 without a reader. Any thread.
    std::uint64_t mark() { return cache_.mark(); }
    std::uint64_t marksSeen() const { return cache_.marksSeen(); }

    // Whether reads answer from the clients kept in memory (on by default;
    // off, every read asks the server, as for measuring the difference).
    void setKeepsClients(bool keeps);

    struct Client {
        xcb_window_t window = kNoWindow;
        std::optional<ProcessID> pid;
    };
    // The managed clients front to back (by the stacking list), with their
    // processes, in two batches at most.
    std::vector<Client> clientsFrontToBack() const;

private:
    X11Backend(std::string display, std::unique_ptr<X11Connection> connection);
    // Under dispatchMutex_: starts the event reader unless it runs; false
    // when it cannot start.
    bool startReader();
    void dispatch(const X11Event& event);
    // Drops what `event` makes stale, before any subscriber sees it.
    void updateCache(const X11Event& event);
    // Under dispatchMutex_, after updateCache.
    void followMembers(const X11Event& event);
    // Tells the frame sink of a root child's change (the frames bars sit on).
    void followRootChild(const X11Event& event);
    // `always`: the sink hears of the read also where nothing changed.
    void followWhereItShows(xcb_window_t window, bool always = false);
    // `ifChanged`: only where the frame or the state is not the one the
    // sink had last. False when memory does not hold the client whole.
    bool followKept(xcb_window_t window, bool ifChanged = false);
    void follow(const X11WindowInfo& client, bool ifChanged);
    // On the reader's thread: a read again of `window` made behind `mark`
    // (none: the window is gone), or no read at all (no mark).
    void readCame(xcb_window_t window, const std::optional<X11WindowInfo>& read, bool told,
                  std::optional<std::uint64_t> mark);
    // The reader has seen the mark of a read of `window` still on its way:
    // what it hears of the window now may be newer than that read.
    bool isPastARead(xcb_window_t window);
    // Under dispatchMutex_: runs `work` on the work queue (see setWorkQueue).
    void later(std::function<void(X11Backend&)> work);
    class InTurn;

    std::string display_;
    std::unique_ptr<X11Connection> x_;
    X11WindowCache cache_;
    HeldWrites held_;
    X11Windows windows_;
    X11ButtonState buttons_;

    std::recursive_mutex dispatchMutex_;
    std::uint64_t nextFirstSubscription_ = 1;
    std::map<std::uint64_t, X11EventReader::Handler> handlers_;
    std::uint64_t nextSubscription_ = 1;
    std::unique_ptr<X11EventReader> reader_;
    // The running reader, for posting without the dispatch lock: set once
    // it starts, cleared before it goes (no post comes then: posts come
    // from holders of the backend).
    std::atomic<X11EventReader*> postTo_{nullptr};
    std::weak_ptr<FrameSink> frames_;        // under dispatchMutex_
    // Each client's read the sink had last; under dispatchMutex_.
    std::unordered_map<xcb_window_t, FollowRequest> toldSink_;
    // How many marks the reader had seen when it last heard of a change of
    // each client's frame or state; under dispatchMutex_.
    std::unordered_map<xcb_window_t, std::uint64_t> heardAt_;
    // The reads again of each client on their way; what is heard of it
    // after the first one's mark is told after them. Under dispatchMutex_.
    std::unordered_map<xcb_window_t, int> readsOnTheirWay_;
    std::shared_ptr<DispatchQueue> work_;    // under dispatchMutex_
    std::mutex rereadMutex_;
    std::unordered_map<xcb_window_t, bool> rereads_;  // under rereadMutex_: a read again is to come (`always`)
    // Under rereadMutex_: the marks of the reads again made and not yet
    // come back, oldest first.
    std::unordered_map<xcb_window_t, std::deque<std::uint64_t>> readMarks_;
    std::function<void()> connectionLost_;  // under dispatchMutex_
    bool lost_ = false;                      // under dispatchMutex_
    bool closing_ = false;                   // under dispatchMutex_: going, no reader starts again
    xcb_window_t markWindow_ = kNoWindow;  // see X11EventReader::start

    std::atomic<bool> reporting_{false};           // the reader runs and the connection holds
    std::atomic<std::uint64_t> screenReports_{0};  // reports that may change the monitors
    mutable std::mutex monitorsMutex_;
    mutable std::optional<std::vector<X11Monitor>> monitors_;  // under monitorsMutex_
    mutable std::uint64_t monitorsAt_ = 0;                     // under monitorsMutex_: screenReports_ then
    std::mutex catchUpMutex_;
    std::condition_variable caughtUp_;   // with catchUpMutex_: catchUpsTold_ grew
    std::uint64_t catchUpsSent_ = 0;     // under catchUpMutex_
    std::uint64_t catchUpsTold_ = 0;     // under catchUpMutex_
    LifetimeToken lifetime_;  // last: handles stop reaching in first
};

}  // namespace tessaly
