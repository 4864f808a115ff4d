#pragma once
// What a report of an inactive member apart from its group's frame means,
// judged from what the session read, with nothing read or changed here: the
// session carries the answer out. A member strays when the window manager,
// the application or the user moves it; it is sent back once it is still,
// within a budget (see SnapBackBudget), unless the move was meant.
//
// First match wins, at every stage:
//   maximised the group's way, where the window      kept: the window manager holds
//   manager holds it (beside the group's frame)       it there; one that shows past the
//                                                     window in front is laid on the
//                                                     group's frame instead
// As a report is heard:
//   a moment after the group's maximise or restore,   waited for until it is quiet
//   not quite at the group's frame
//   at the group's frame, or passing through a        nothing
//   frame sent to it (not maximised)
//   otherwise                                         waited for until it is still
// Read again once it is quiet, only then:
//   a few points off (in place for a send-back)       sent once more, outside the budget
// Read again once it is still (or quiet):
//   passing through a frame sent to it (not           nothing
//   maximised)
//   moved under the user's hand (the button down)     looked at again at the release
//   at the group's frame                              nothing
//   focused by the system on purpose (not a focus     the group takes it: it becomes the
//   left under a member that takes none, nor one      active member, its frame the
//   a roll of ours brought)                           group's
//   the group maximised by the window manager, and    maximised again the group's way
//   the member not laid on its frame
//   otherwise                                         sent back to the group's frame
#include <optional>
#include <vector>

#include "Platform/Geometry.h"
#include "TessalyCore/ScreenBox.h"

namespace tessaly {

enum class StrayStage {
    heard,  // the report as it comes
    still,  // read again once its reports have stopped a moment
    quiet,  // read again once the group's maximise or restore is over
};

struct StrayRead {
    StrayStage stage = StrayStage::heard;
    bool maximized = false;             // reported maximised
    bool maximizedWithGroup = false;    // the group's way, beside the group's frame
    bool laidOrOwnMaximize = false;     // laid on the group's frame, or maximised by us
    bool showsPast = false;             // past the window in front, on a screen
    bool afterGroupMaximize = false;    // a moment after the group's maximise or restore
    bool landed = false;                // at the group's frame, as a send-back counts it
    bool landedClosely = false;         // within a point or so of it
    bool onItsWay = false;              // passing through a frame sent to it
    bool buttonDown = false;
    bool groupMaximized = false;        // by the window manager, the member not laid
    // Asked only where it decides (it may ask the application).
    std::optional<bool> focusedOnPurpose = std::nullopt;
};

enum class StraySnap {
    none,           // nothing to do
    keep,           // maximised with its group: the window manager holds it
    layOnGroup,     // restored and laid on the group's frame
    waitQuiet,      // read again once quiet
    waitStill,      // read again once still
    sendOnceMore,   // the group's frame written once more, uncounted
    lookAtRelease,  // judged again at the button's release
    askFocus,       // fill in `focusedOnPurpose` and ask again
    adopt,          // the member becomes active, its frame the group's
    sendMaximized,  // maximised again the group's way (within the budget)
    sendFrame,      // the group's frame written again (within the budget)
};

StraySnap strayStep(const StrayRead& read);

// Whether `frame` shows more than `tolerance` past `front` on a screen: what
// lies beyond every screen shows nowhere.
bool showsPast(const Rect& frame, const Rect& front, double tolerance, const std::vector<ScreenBox>& screens);

}  // namespace tessaly
