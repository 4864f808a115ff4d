#pragma once
// What a member read back a moment after the session wrote it a frame
// means when it is not at that frame, judged from what the session read,
// with nothing read or changed here: the session carries the answer out.
//
//   the write is stale (a later commit, a gesture,          nothing
//   displays settling, no longer a usable member)
//   reported maximised since the write was made             nothing: the user's newer word (the
//                                                            group follows that report by itself)
//   maximised since its last report                         nothing: that report is judged when it
//                                                            comes (a write now would undo it unheard)
// A miss the group adopts (the window went where it could):
//   reported maximised                                      nothing: the maximise is followed by itself
//   the active member, as wide or as tall as its screen     held for a maximise state not heard yet
//   otherwise                                               the group takes where it is
// A miss the frame is sent again for:
//   moved under the user's hand (the left button down)      looked at again once it is released
//   otherwise                                               sent once more, not looked at again
namespace tessaly {

struct LandingMissRead {
    bool stale = false;
    bool maximizedSinceWrite = false;  // reported maximised now, not when the write was made
    bool maximizedUnheard = false;   // maximised now, its report not heard yet
    bool reportedMaximized = false;
    bool adopts = false;             // the group adopts a miss (else the frame is sent again)
    bool active = false;             // the group's active member
    bool fillsScreen = false;        // as wide or as tall as its screen's visible area
    bool buttonDown = false;
};

enum class LandingMiss {
    ignore,            // nothing to do
    maximizedUnheard,  // nothing: its report is on its way
    holdForMaximize,   // held for the maximise state (adopted where that declines)
    adopt,             // the group's frame is where the window is
    lookAtRelease,     // judged again at the pointer's release
    resend,            // the frame is written once more
};

LandingMiss landingMiss(const LandingMissRead& read);

}  // namespace tessaly
