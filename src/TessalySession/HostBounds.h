#pragma once
// Which display hosted each group when the sweep last looked, kept for
// putting the groups back once the displays settle (see DisplaySettle): a
// group whose display is still there gets its own frame back, and one whose
// display changed is reflowed from where its active window is now, brought
// onto the main display at the place it had on its old one when it is on
// no display at all. A plain value; the owner decides when to record.
#include <map>
#include <optional>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Uuid.h"
#include "TessalyCore/ScreenBox.h"
#include "TessalyCore/TabGroup.h"

namespace tessaly {

class HostBounds {
public:
    // How a group is put back once the displays settled.
    enum class Branch {
        reassert,  // its display is unchanged: the stored group frame
        reflow,    // its display changed: from where its active window is now
    };
    // How far (points) a display's full frame may lie from the recorded one
    // on x, y, width and height and still be the same display.
    static constexpr double tolerance = 1.0;

    // What is kept becomes the full frame of the display hosting each of
    // `groups` on `screens` now; a group on none, and a group gone, has none.
    void record(const std::vector<TabGroup>& groups, const std::vector<ScreenBox>& screens);
    void clear() { byGroup_.clear(); }
    std::optional<Rect> of(const Uuid& group) const;

    // How the group is put back on `screens`.
    Branch branch(const Uuid& group, const std::vector<ScreenBox>& screens) const;
    // `frame`, on no display now, at the same place relative to `main` as it
    // had on the group's recorded display; as it is where none was recorded.
    Rect ontoMain(const Uuid& group, const Rect& frame, const ScreenBox& main) const;

    // reassert when some current display's full frame is within `within`
    // of the stored one on x, y, width and height.
    static Branch branchFor(const std::optional<Rect>& stored, const std::vector<Rect>& currentFullBounds,
                            double within);

private:
    std::map<Uuid, Rect> byGroup_;
};

}  // namespace tessaly
