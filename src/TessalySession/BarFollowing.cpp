#include "TessalySession/BarFollowing.h"

#include <algorithm>

namespace tessaly {

namespace {

// The same top edge: where a bar above the window goes.
bool sameTopEdge(const Rect& a, const Rect& b) {
    return a.minX() == b.minX() && a.minY() == b.minY() && a.width() == b.width();
}

// `b` is `a` grown (or shrunk) by one border on the left, top and right at
// once: no move or resize of the user's, but a window manager's frame
// gaining or losing borders beyond what it shows (metacity's and marco's
// invisible ones, dropped while the window is rolled up).
bool bordersApart(const Rect& a, const Rect& b) {
    const double d = a.minX() - b.minX();
    return d != 0 && a.minY() - b.minY() == d && b.maxX() - a.maxX() == d;
}

// Another width about the same middle: no user's resize by an edge or a
// corner, but a client putting its shadow margins (back) around what it
// shows (GTK after a maximise), or the window manager resizing it about
// its middle. (Only asked when the widths differ.)
bool resizedAboutItsMiddle(const Rect& now, const Rect& before) {
    return now.minX() + now.maxX() == before.minX() + before.maxX();
}

}  // namespace

BarFollowing::Placed BarFollowing::placed(WindowID frame, const Rect& groupFrame) const {
    // Followed when placed for the frame as the server reported it lately.
    // The main thread may lag behind a drag: a bar placed for where the
    // frame was a moment ago goes where it is now at once, as the frame's
    // next move would put it. It may also be ahead of the reports here (it
    // read the frame's move elsewhere first): such a bar stays as placed
    // until the frame reports that place, and is followed from there. So
    // does a bar on a frame not reported yet: its first report may be older
    // than the placement (a drag the window manager stops short, and a
    // restack from before it heard of the drag).
    Placed placed{Bar{frame, groupFrame, false, true}, std::nullopt};
    const auto known = recent_.find(frame);
    if (known == recent_.end()) return placed;
    const std::deque<Rect>& recent = known->second;
    placed.bar.confirmed = !bordersApart(groupFrame, recent.back());
    placed.bar.awaited =
        std::none_of(recent.begin(), recent.end(), [&](const Rect& g) { return sameTopEdge(g, groupFrame); });
    if (const auto now = movedOnFrom(frame, groupFrame)) {
        placed.bar.groupFrame = *now;
        placed.now = *now;
    }
    return placed;
}

Rect BarFollowing::caughtUp(WindowID frame, const Rect& groupFrame) const {
    return movedOnFrom(frame, groupFrame).value_or(groupFrame);
}

std::optional<Rect> BarFollowing::movedOnFrom(WindowID frame, const Rect& groupFrame) const {
    const auto known = recent_.find(frame);
    if (known == recent_.end()) return std::nullopt;
    const std::deque<Rect>& recent = known->second;
    const auto placedFor = [&](const Rect& g) { return sameTopEdge(g, groupFrame); };
    // A frame of another width is a change of the session's on its way (a
    // zoom undone, the frame was there before): the bar stays as placed.
    if (placedFor(recent.back()) || recent.back().width() != groupFrame.width() ||
        std::none_of(recent.begin(), recent.end(), placedFor)) {
        return std::nullopt;
    }
    return recent.back();
}

void BarFollowing::reported(WindowID window, const Rect& geometry, const std::function<bool(WindowID)>& keep) {
    std::deque<Rect>& recent = recent_[window];
    if (recent.empty() || !(recent.back() == geometry)) recent.push_back(geometry);
    if (recent.size() > kRecentGeometries) recent.pop_front();
    if (recent_.size() > kRememberedWindows) std::erase_if(recent_, [&](const auto& e) { return !keep(e.first); });
}

BarFollowing::Step BarFollowing::step(Bar& bar, WindowID window, const std::optional<Rect>& geometry,
                                      WindowID below) {
    // The frame itself moved or was restacked, or another window now sits
    // directly on it (between it and the bar).
    const bool ownFrame = window == bar.frame;
    if (!ownFrame && below != bar.frame) return Step::stay;
    if (ownFrame && geometry && bar.awaited) {
        // Older reports leave the bar where it was placed; the report of
        // that place finds it there already.
        bar.awaited = !sameTopEdge(*geometry, bar.groupFrame);
        return Step::stay;
    }
    if (ownFrame && geometry) {
        if (geometry->width() != bar.groupFrame.width() &&
            (!bar.confirmed || resizedAboutItsMiddle(*geometry, bar.groupFrame))) {
            return Step::leave;  // not the group frame's shape
        }
        bar.confirmed = true;
        bar.groupFrame = *geometry;
    }
    return Step::place;
}

}  // namespace tessaly
