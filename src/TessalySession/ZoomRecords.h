#pragma once
// What the session remembers of its groups' zooms: per group the record of
// its last zoom (the program's own, an application's, or the window
// manager's maximise or tile), which a second request undoes, and whether
// the window manager's tile of it was laid by us by way of another member
// (the window manager then restores the active member elsewhere than the
// group's frame from before). A plain value owned by the session; the caller
// gives the time and decides what a zoom leads to.
#include <map>
#include <optional>

#include "Platform/Uuid.h"
#include "TessalyCore/ZoomRecord.h"

namespace tessaly {

class ZoomRecords {
public:
    std::optional<ZoomRecord> of(const Uuid& group) const;
    bool contains(const Uuid& group) const { return records_.contains(group); }
    // The group's record, which must be there (throws std::out_of_range).
    const ZoomRecord& at(const Uuid& group) const { return records_.at(group); }

    // Keeps `zoom` as the group's record; none (ZoomRecord::make found
    // nothing to undo) forgets the record it had.
    void record(const Uuid& group, const std::optional<ZoomRecord>& zoom);
    // The group's zoom was undone at `at`, if it has a record.
    void markRestored(const Uuid& group, double at);
    // The window manager maximised or restored the group less than `window`
    // before `now`.
    bool isWindowManagersWithin(const Uuid& group, double now, double window) const;
    // The group left its zoom some other way (moved off it): nothing to undo.
    void forgetZoom(const Uuid& group) { records_.erase(group); }

    // The window manager will restore the group's active member elsewhere
    // than the group's frame from before its maximise: tiled by way of
    // another member (put on the tile first), or maximised from where it
    // was laid behind the group.
    // `held`: the active member is maximised already as the window manager
    // reports it (a maximise asked now changes nothing it would report).
    void markRelayedTile(const Uuid& group, bool held) { relayedTiles_[group] = held; }
    bool isRelayedTile(const Uuid& group) const { return relayedTiles_.contains(group); }
    // The window manager reported the active member maximised: the relayed
    // maximise was carried out, and its undo is the next restore.
    void holdRelayedTile(const Uuid& group) {
        if (const auto found = relayedTiles_.find(group); found != relayedTiles_.end()) found->second = true;
    }
    bool isRelayedTileHeld(const Uuid& group) const {
        const auto found = relayedTiles_.find(group);
        return found != relayedTiles_.end() && found->second;
    }
    // The window manager restored the group from that tile.
    void endRelayedTile(const Uuid& group) { relayedTiles_.erase(group); }

    // The group is gone.
    void forget(const Uuid& group);

private:
    std::map<Uuid, ZoomRecord> records_;
    std::map<Uuid, bool> relayedTiles_;  // held so by the window manager yet
};

}  // namespace tessaly
