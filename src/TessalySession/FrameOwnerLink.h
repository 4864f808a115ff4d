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
#include <optional>
#include <unordered_map>

#include "TessalySession/FrameOwner.h"

namespace tessaly {

class FrameOwnerLink {
public:
    // What the owner follows by.
    struct View {
        std::map<Uuid, FrameOwner::Group> groups;
        FollowRules rules;
        std::map<WindowID, double> minimizeChanged;
    };

    explicit FrameOwnerLink(std::shared_ptr<FramePort> port) : owner_(FrameOwner::make(std::move(port))) {}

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
    void forget(WindowID window) { writes_.erase(window); }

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
};

}  // namespace tessaly
