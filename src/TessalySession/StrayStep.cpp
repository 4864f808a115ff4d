/*
 * Maps a StrayRead to one StraySnap by fixed precedence, and tells whether a frame shows past the
 * window in front on any screen.
 */
#include "TessalySession/StrayStep.h"

#include <algorithm>

namespace tessaly {

StraySnap strayStep(const StrayRead& read) {
    // Being maximised with the group comes before the stage: the window is kept unless it shows
    // past while not laid or maximised by us.
    if (read.maximizedWithGroup) {
        return read.laidOrOwnMaximize || !read.showsPast ? StraySnap::keep : StraySnap::layOnGroup;
    }
    // A window on its way counts as passing only while it is not maximised.
    const bool passing = !read.maximized && read.onItsWay;
    switch (read.stage) {
        case StrayStage::heard:
            // After a group maximise, only a close landing avoids the quiet wait; any other
            // landing or passing needs nothing.
            if (read.afterGroupMaximize && !read.landedClosely) return StraySnap::waitQuiet;
            return read.landed || passing ? StraySnap::none : StraySnap::waitStill;
        case StrayStage::quiet:
            // Only the quiet stage resends a landing that is not close; every other case falls
            // through to the shared checks.
            if (read.landed && !read.landedClosely) return StraySnap::sendOnceMore;
            break;
        case StrayStage::still: break;
    }
    if (passing) return StraySnap::none;
    if (read.buttonDown && !read.landed) return StraySnap::lookAtRelease;
    if (read.landed) return StraySnap::none;
    if (!read.focusedOnPurpose) return StraySnap::askFocus;
    // With focusedOnPurpose unset, askFocus is returned for the caller to fill it in and ask
    // again.
    if (*read.focusedOnPurpose) return StraySnap::adopt;
    return read.groupMaximized ? StraySnap::sendMaximized : StraySnap::sendFrame;
}

// Builds a strip for each side where `frame` reaches more than `tolerance` past `front`: frame
// 0..500 against front 10..400 with tolerance 5 gives strips 0..10 and 400..500.
bool showsPast(const Rect& frame, const Rect& front, double tolerance, const std::vector<ScreenBox>& screens) {
    std::vector<Rect> beyond;
    if (frame.minX() < front.minX() - tolerance) {
        beyond.emplace_back(frame.minX(), frame.minY(), front.minX() - frame.minX(), frame.height());
    }
    if (frame.maxX() > front.maxX() + tolerance) {
        beyond.emplace_back(front.maxX(), frame.minY(), frame.maxX() - front.maxX(), frame.height());
    }
    if (frame.minY() < front.minY() - tolerance) {
        beyond.emplace_back(frame.minX(), frame.minY(), frame.width(), front.minY() - frame.minY());
    }
    if (frame.maxY() > front.maxY() + tolerance) {
        beyond.emplace_back(frame.minX(), front.maxY(), frame.width(), frame.maxY() - front.maxY());
    }
    // With no screens known, any strip counts as shown.
    if (screens.empty()) return !beyond.empty();
    return std::any_of(beyond.begin(), beyond.end(), [&](const Rect& part) {
        return std::any_of(screens.begin(), screens.end(), [&](const ScreenBox& s) { return part.intersects(s.full); });
    });
}

}  // namespace tessaly
