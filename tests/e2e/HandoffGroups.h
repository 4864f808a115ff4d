#pragma once
// Groups of live windows made without a gesture, through the relaunch
// handoff (HandoffFile.h): for tests whose subject is not how a group is
// made, on window managers where a grouping drag is not what they test.
#include "HandoffFile.h"

#include "Platform/X11/X11Desktop.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::e2e {

// A handoff that makes each list of windows one group, in tab order, its
// first window active, on the frame the first window has now; the other
// windows are put on that frame first (a terminal keeps to whole cells, so
// they should be alike). Empty when a window is gone.
inline std::optional<std::string> handoffGroups(test::X11Desktop& desktop,
                                                const std::vector<std::vector<xcb_window_t>>& groups) {
    std::vector<HandoffGroup> handoff;
    for (const auto& windows : groups) {
        const auto first = desktop.windows().read(windows.front());
        if (!first) return std::nullopt;
        HandoffGroup group{first->frame, {}};
        for (const xcb_window_t window : windows) {
            if (window != windows.front()) {
                // On the group's frame, as the last process left it. A window
                // that has only just shown may still be settling its size
                // (GTK 4 keeps a larger one a moment): it is asked again.
                for (int attempt = 0; attempt < 5; ++attempt) {
                    desktop.windows().setFrame(window, group.frame);
                    if (desktop.waitUntil(
                            [&] {
                                const auto info = desktop.windows().read(window);
                                return info && info->frame == group.frame;
                            },
                            std::chrono::seconds(1))) {
                        break;
                    }
                }
            }
            const auto info = desktop.windows().read(window);
            if (!info || !info->pid) return std::nullopt;
            group.members.push_back({window, static_cast<pid_t>(*info->pid), info->title});
        }
        handoff.push_back(std::move(group));
    }
    return handoffJson(handoff);
}

}  // namespace tessaly::e2e
