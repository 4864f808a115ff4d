#include "TessalySession/MaximizeStep.h"

#include "TessalyCore/FrameTolerance.h"

namespace tessaly {

bool isHeldMaximized(const std::optional<ZoomRecord>& zoom, const Rect& groupFrame) {
    return zoom && zoom->windowManagerAxes.any() && zoom->isCurrent(groupFrame);
}

namespace {

MaximizeStep maximized(const MaximizeRead& read) {
    using K = MaximizeStep::Kind;
    if (!read.shown) return {K::wait};
    const std::optional<ZoomRecord>& zoom = read.zoom;
    if (!read.roomForBar) {
        if (read.takenAlready) return {K::wait};
        // Maximised again while so zoomed: back, wherever the window
        // manager has got to on its way (fluxbox maximises in steps).
        if (zoom && zoom->isCurrent(read.groupFrame) && read.now - zoom->recordedAt >= read.zoomMinInterval) {
            return {K::undoZoom};
        }
        return {K::zoomBelowBar};
    }
    const bool heldSo = isHeldMaximized(zoom, read.groupFrame);
    if (!read.again && heldSo && zoom->windowManagerAxes == read.maximized &&
        framesWithin(*read.shown, read.groupFrame, read.tolerance)) {
        return {*read.shown == read.groupFrame ? K::wait : K::lastStep};
    }
    if (!(read.maximized == MaximizedAxes::both()) && !read.settled) return {K::holdOneAxis};
    return {K::maximize, false, heldSo};
}

MaximizeStep unmaximized(const MaximizeRead& read) {
    using K = MaximizeStep::Kind;
    const std::optional<ZoomRecord>& zoom = read.zoom;
    if (!zoom || !zoom->windowManagerAxes.any()) return {K::none};
    const bool current = zoom->isCurrent(read.groupFrame);
    const bool atMaximized = framesWithin(read.frame, zoom->requestedFrame, read.tolerance) ||
                             framesWithin(read.frame, zoom->zoomedFrame, read.tolerance);
    if (current && read.relayedTile) {
        // Laid there and not reported maximised again since: a report from
        // before the window manager had that maximise, no restore.
        if (!read.relayedTileHeld && atMaximized) return {K::wait};
        return {K::restoreFromTile};
    }
    if (current && atMaximized) return {K::wait};
    if (zoom->isEchoAfterRestore(read.frame, read.tolerance, read.zoomMinInterval, read.now)) return {K::wait};
    const bool restoring = zoom->restoredAt && read.now - *zoom->restoredAt < read.zoomMinInterval;
    if (!current && !restoring) return {K::none};
    // A frame in the bar's room is no frame to go back to: a step of the
    // next maximise (its state comes last), or one to be confined.
    return {current ? K::restored : K::restoring, read.fitsItsScreen};
}

}  // namespace

MaximizeStep maximizeStep(const MaximizeRead& read) {
    return read.maximized.any() ? maximized(read) : unmaximized(read);
}

}  // namespace tessaly
