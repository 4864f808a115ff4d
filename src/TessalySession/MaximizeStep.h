#pragma once
// What a report of a group's active member means while the window manager
// maximises the window, holds it maximised or puts it back, judged from the
// report and what the session holds of the group, with nothing read or
// changed here: the session carries the answer out.
//
// Maximised (a state published with the report):
//   half way                               nothing yet: the next report brings the rest
//   leaving the bar no room, reported      nothing: taken already
//   again before our unmaximise was made
//   leaving the bar no room, the group     the zoom is undone (the user's second maximise)
//   zoomed below it a while already
//   leaving the bar no room                zoomed below the bar once the window manager is done
//   a later step of a maximise the group   the group ends where the window does
//   holds already (KWin's character cells)
//   the same maximise reported again       nothing
//   along one axis only, not stood yet     held until it has stood (fluxbox's steps)
//   otherwise                              the group takes the maximised frame
// Not maximised, the group held maximised by the window manager before:
//   at the maximised frame before the      nothing: a report from before the window manager
//   maximise of a tile laid by us was      carried that maximise out
//   reported
//   put back from a tile laid by us        the group goes back to its frame from before
//   still at the maximised frame, or the   nothing: the window manager is on its way
//   echo of a restore of ours
//   restored (the group still maximised),  the group's frame is where the window is, once
//   or a moment after                      it fits its screen
// Anything else is no maximise of the window manager's.
#include <optional>

#include "Platform/Geometry.h"
#include "Platform/MaximizedAxes.h"
#include "TessalyCore/ZoomRecord.h"

namespace tessaly {

struct MaximizeRead {
    Rect frame;                // the active member as reported
    MaximizedAxes maximized;   // the state reported with it
    Rect groupFrame;           // committed
    std::optional<ZoomRecord> zoom;
    // Maximised: the part of the window in the work area (none: half way)
    // and whether it leaves the bar room.
    std::optional<Rect> shown;
    bool roomForBar = true;
    // Maximised without room for the bar, and taken so already.
    bool takenAlready = false;
    // Put on a tile by way of another member (see ZoomRecords::markRelayedTile),
    // and reported maximised since the maximise asked for it.
    bool relayedTile = false;
    bool relayedTileHeld = false;
    bool fitsItsScreen = true;  // the frame needs no confining
    bool again = false;         // sent again even where the group is maximised so already
    bool settled = false;       // along one axis only, it has stood
    double now = 0;
    double tolerance = 0;
    double zoomMinInterval = 0;
};

struct MaximizeStep {
    enum class Kind {
        none,             // no maximise of the window manager's: an ordinary frame
        wait,             // nothing to do now
        undoZoom,         // maximised again while zoomed below the bar
        zoomBelowBar,     // maximised without room for the bar
        lastStep,         // the group ends at `shown`, where the window does
        holdOneAxis,      // followed once it has stood
        maximize,         // the group takes `shown`
        restoreFromTile,  // back to the frame from before the maximise
        restored,         // the group is no longer maximised
        restoring,        // the window manager puts it back
    };
    Kind kind = Kind::none;
    // Restored or restoring: the frame becomes the group's (else the
    // report is judged as an ordinary one).
    bool takesFrame = false;
    // Maximise: the group was maximised by the window manager already.
    bool laterStep = false;

    friend bool operator==(const MaximizeStep&, const MaximizeStep&) = default;
};

MaximizeStep maximizeStep(const MaximizeRead& read);

// The window manager holds the group maximised at its frame now.
bool isHeldMaximized(const std::optional<ZoomRecord>& zoom, const Rect& groupFrame);

}  // namespace tessaly
