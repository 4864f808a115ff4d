#pragma once
// What the session knows of maximises that leave the bar no room: the
// window manager maximises a group's active member (one without a title
// bar of the window manager's, or too low for the bar), and the group takes
// it as a zoom below the bar, which a second maximise undoes. Kept here:
// whose maximised reports are such a maximise taken already, when each
// group last took one or saw it drift (the window settling after it, see
// isDriftAfterNoRoomMaximize), and where a drifting window was last put
// back from. A plain value owned by the session; the caller gives the time.
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "Platform/Geometry.h"
#include "Platform/MaximizedAxes.h"
#include "Platform/Types.h"
#include "Platform/Uuid.h"

namespace tessaly {

class NoRoomMaximizes {
public:
    // `member`'s maximise was taken (zoomed below the bar, or the zoom
    // undone): until it is reported without the state, further reports of
    // it are the same maximise.
    void taken(WindowID member) { taken_.insert(member); }
    bool isTaken(WindowID member) const { return taken_.contains(member); }
    // A report of `member` maximised as `axes`.
    void heard(WindowID member, MaximizedAxes axes) {
        if (!axes.any()) taken_.erase(member);
    }

    // The group took such a maximise, or its window drifted after one, at
    // `at`: the time for strays runs from the latest.
    void settling(const Uuid& group, double at) { settlingSince_[group] = at; }
    std::optional<double> settlingSince(const Uuid& group) const;
    // Whether the group's window has not drifted for `window` by `now`.
    bool isSettled(const Uuid& group, double now, double window) const;

    // The active member drifted to `read`: whether it is put back at once.
    // Not when it came back from there already (it cannot take the frame):
    // then a later look settles it.
    bool putsBack(WindowID member, const Rect& read);
    // The member's frame is no drift: the next one is put back.
    void noDrift(WindowID member) { driftReads_.erase(member); }

    void forget(WindowID member);
    void forget(const Uuid& group) { settlingSince_.erase(group); }

private:
    std::unordered_set<WindowID> taken_;
    std::map<Uuid, double> settlingSince_;
    std::unordered_map<WindowID, Rect> driftReads_;
};

}  // namespace tessaly
