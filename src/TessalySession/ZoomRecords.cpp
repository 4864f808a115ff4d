/*
 * Keeps a record of each group's last zoom and its relayed-tile state in two maps.
 */
#include "TessalySession/ZoomRecords.h"

namespace tessaly {

std::optional<ZoomRecord> ZoomRecords::of(const Uuid& group) const {
    const auto found = records_.find(group);
    if (found == records_.end()) return std::nullopt;
    return found->second;
}

void ZoomRecords::record(const Uuid& group, const std::optional<ZoomRecord>& zoom) {
    if (zoom) records_[group] = *zoom;
    else records_.erase(group);
}

void ZoomRecords::markRestored(const Uuid& group, double at) {
    const auto found = records_.find(group);
    // Replaces the record with what ZoomRecord::restored(at) returns; a group without a record is
    // left without one.
    if (found != records_.end()) found->second = found->second.restored(at);
}

bool ZoomRecords::isWindowManagersWithin(const Uuid& group, double now, double window) const {
    const auto found = records_.find(group);
    if (found == records_.end() || !found->second.windowManagerAxes.any()) return false;
    const ZoomRecord& record = found->second;
    // Time counts from the restore if any, else from recording: recorded at 10, restored at 12,
    // window 1 gives true at 12.5, false at 13.
    return now - record.restoredAt.value_or(record.recordedAt) < window;
}

void ZoomRecords::forget(const Uuid& group) {
    // Unlike forgetZoom, this also drops the relayed-tile state.
    records_.erase(group);
    relayedTiles_.erase(group);
}

}  // namespace tessaly
