#pragma once
// The session's end of its talk with the frame owner, on the main thread:
// what the owner was last told of the groups (so that only what changed is
// told again, in order with the writes), the frame writes the session asked
// for per window, and the read an adoption's writes answer. Everything the
// session asks of the owner, and every question it puts to it, goes through
// here.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/MainExecutor.h"
#include "TessalyCore/WindowSystemEvent.h"
#include "TessalySession/FrameOwner.h"

namespace tessaly {

class FrameOwnerLink {
public:
    // What the owner follows by.
    struct View {
        std::map<Uuid, FrameOwner::Group> groups;
        FollowRules rules;
    };

    explicit FrameOwnerLink(std::shared_ptr<FramePort> port) : owner_(FrameOwner::make(std::move(port))) {}
    ~FrameOwnerLink() { owner_->setReporter(nullptr); }
    FrameOwnerLink(const FrameOwnerLink&) = delete;
    FrameOwnerLink& operator=(const FrameOwnerLink&) = delete;

    FrameOwner& owner() { return *owner_; }
    const FrameOwner& owner() const { return *owner_; }

    // Tells the owner what changed since it was last told: one command per
    // change.
    void tell(View now);
    // A frame write of the session's; a maximise (or its undo) is made by
    // `made` in its turn.
    void write(WindowID window, ProcessID pid, const Rect& frame, bool maximizes, std::function<void()> made);
    // Where the window's report of `frame` stands with the owner (see
    // FrameOwner::Standing): before the newest write the session asked for
    // it only where the session asked for any.
    FrameOwner::Standing standing(WindowID window, const Rect& frame) const;
    // Whether a report taken for one from before the newest write to the
    // window may be looked at again: once per write, and only where the
    // session wrote the window.
    bool takeLookAgain(WindowID window);
    void forget(WindowID window);

    // What the owner read of a window since the main thread last heard of
    // it: the latest read, and the minimised states it went through (a
    // minimise and its undo both count).
    struct Heard {
        FollowRequest read;
        std::vector<bool> minimizedAlong;
    };
    // From now on `onRead` hears on the main thread of the owner's reads, in
    // the order it read them: a window's reads the main thread has not
    // taken yet make one (a burst of moves it is behind on is heard as it
    // ends).
    void listen(std::shared_ptr<MainExecutor> main, std::function<void(const Heard&)> onRead);
    // The window events the reads make: each change of the minimised state,
    // then the frame with its state, where it is not what was last heard of
    // the window (a window restacked reports the same again), or the session
    // asked for it again. `minimizedBefore` says whether the session holds
    // the window minimised, where it knows it, for the first read of a
    // window.
    std::vector<WindowSystemEvent> events(const Heard& heard,
                                          const std::function<std::optional<bool>(WindowID)>& minimizedBefore);
    // The window is read again and its frame reported, changed or not.
    void reportAgain(WindowID window);

    // While it lives, the session's writes answer the read `frame` of
    // `source` (an adoption of the active member's frame).
    class Adoption {
    public:
        Adoption(FrameOwnerLink& link, WindowID source, const Rect& frame) : link_(link) {
            link_.adopting_ = FrameOwner::Basis{source, frame};
        }
        ~Adoption() { link_.adopting_.reset(); }
        Adoption(const Adoption&) = delete;
        Adoption& operator=(const Adoption&) = delete;

    private:
        FrameOwnerLink& link_;
    };

private:
    struct Writes {
        std::uint64_t asked = 0;
        bool lookedAgain = false;
    };

    std::shared_ptr<FrameOwner> owner_;
    View told_;
    std::optional<FrameOwner::Basis> adopting_;
    std::unordered_map<WindowID, Writes> writes_;
    std::unordered_map<WindowID, FollowRequest> heard_;  // the last read of each window made an event
    std::unordered_set<WindowID> again_;                 // asked to report again
};

}  // namespace tessaly
