/*
 * Turns the window list's entries into DiscoveredWindow values and answers questions over them:
 * the whole list, one window's bounds, and the frontmost ordinary window under a point. Each query
 * asks the held WindowList anew, and with no list held every query answers empty or none.
 * allWindows converts each entry through window(), which drops incomplete or insane ones. The
 * instance topmostWindow hit-tests over a fresh on-screen list, while the static one reuses a list
 * the caller already took.
 */
#include "TessalyCore/WindowDiscovery.h"

#include <utility>

namespace tessaly {

WindowDiscovery::WindowDiscovery(std::shared_ptr<const WindowList> windowList) : windowList_(std::move(windowList)) {}

std::optional<DiscoveredWindow> WindowDiscovery::window(const WindowInfo& from, bool assumeOnScreen) {
    if (!from.number || !from.ownerPID || !from.bounds || !from.layer) return std::nullopt;
    // An entry whose bounds fail isSane is dropped just like one that lacks a field.
    if (!from.bounds->isSane()) return std::nullopt;
    DiscoveredWindow w;
    w.windowID = *from.number;
    w.pid = *from.ownerPID;
    w.frame = *from.bounds;
    w.layer = *from.layer;
    w.ownerName = from.ownerName;
    // A missing alpha reads as fully opaque, so the window passes the hit-test threshold.
    w.alpha = from.alpha.value_or(1.0);
    w.isOnScreen = from.isOnScreen.value_or(assumeOnScreen);
    w.space = from.space;
    return w;
}

std::vector<DiscoveredWindow> WindowDiscovery::allWindows(bool onScreenOnly) const {
    std::vector<DiscoveredWindow> result;
    if (!windowList_) return result;
    const std::uint32_t options = onScreenOnly
                                      ? (WindowListOption::onScreenOnly | WindowListOption::excludeDesktopElements)
                                      : WindowListOption::excludeDesktopElements;
    const auto list = windowList_->copyWindowInfo(options, 0);
    if (!list) return result;
    result.reserve(list->size());
    for (const WindowInfo& entry : *list) {
        // The onScreenOnly flag doubles as the assumed on-screen state, so entries without the
        // flag count as on screen only in an on-screen-only list.
        if (auto w = window(entry, onScreenOnly)) result.push_back(std::move(*w));
    }
    return result;
}

void WindowDiscovery::catchUp(double patience) const {
    if (windowList_) windowList_->catchUp(patience);
}

std::optional<Rect> WindowDiscovery::frame(WindowID of) const {
    if (!windowList_) return std::nullopt;
    // The includingWindow option with the id asks for that window alone, and the first entry is
    // taken as its bounds.
    const auto list = windowList_->copyWindowInfo(WindowListOption::includingWindow, of);
    if (!list || list->empty()) return std::nullopt;
    const auto& bounds = list->front().bounds;
    if (!bounds || !bounds->isSane()) return std::nullopt;
    return bounds;
}

std::optional<DiscoveredWindow> WindowDiscovery::topmostWindow(Point at, const std::set<WindowID>& excluding,
                                                               const std::set<ProcessID>& excludingPIDs) const {
    return topmostWindow(allWindows(true), at, excluding, excludingPIDs);
}

std::optional<DiscoveredWindow> WindowDiscovery::topmostWindow(const std::vector<DiscoveredWindow>& onScreenWindows,
                                                               Point at, const std::set<WindowID>& excluding,
                                                               const std::set<ProcessID>& excludingPIDs) {
    for (const DiscoveredWindow& w : onScreenWindows) {
        if (w.layer != 0) continue;
        // The comparison is negated so that a NaN alpha is skipped as well.
        if (!(w.alpha > minimumHitAlpha)) continue;
        if (excluding.count(w.windowID)) continue;
        if (excludingPIDs.count(w.pid)) continue;
        // The list runs front to back, so the first window that contains the point is the topmost.
        if (w.frame.contains(at)) return w;
    }
    return std::nullopt;
}

}  // namespace tessaly
