#pragma once
// Native window tabs: some applications fold their own windows into tabs of
// a window of theirs. A member caught in such a fold has not closed and has
// not left the desktop; it is tabbed aside behind a host window. The sweep
// asks whether a member that left the screen was tabbed aside, a probe on a
// serial queue confirms through accessibility that the presumed host holds a
// tab set (the verdict is kept for 30 s), and a member is repointed to the
// window that now stands for it: the confirmed host, or the sibling that
// survives when a member window closes inside its tab set.
//
// All of this runs only where applications have native tabs; elsewhere every
// answer is "none" and no probe is ever made. Main thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "AXKit/AXWindow.h"
#include "Platform/Geometry.h"
#include "Platform/DispatchQueue.h"
#include "TessalyCore/AXWindowSystem.h"
#include "TessalyCore/GroupEngine.h"
#include "TessalyCore/WindowDiscovery.h"

namespace tessaly {

class NativeTabs {
public:
    // A host window confirmed to hold a native tab set.
    struct ConfirmedHost {
        AXWindowRef window;
        std::string title;
    };
    struct TabStackVerdict {
        bool isStack = false;
        double at = 0;  // the sweep time of the request
    };
    static constexpr const char* confirmQueueLabel = "tessaly.tabstack-confirm";
    static constexpr double verdictLifetime = 30.0;
    static constexpr double survivorOriginTolerance = 5.0;

    struct Environment {
        bool supported = false;  // applications here have native tabs
        GroupEngine* engine = nullptr;
        AXWindowSystem* windowSystem = nullptr;
        const WindowDiscovery* discovery = nullptr;
        std::shared_ptr<QueueFactory> queues;
        // Runs `work` on the main thread later, as the owner's own work (and
        // not at all once the owner is gone).
        std::function<void(std::function<void()>)> post;
        // The group is being dragged: its members are not repointed now.
        std::function<bool(const Uuid&)> isGestureActive;
    };

    explicit NativeTabs(Environment environment) : env_(std::move(environment)) {}

    // Whether the member, off the screen now, is tabbed aside (judged at
    // the sweep time `at`); may ask for its presumed host to be probed.
    bool isMemberTabbedAside(WindowID windowID, const std::vector<DiscoveredWindow>& onScreenWindows,
                             const std::vector<DiscoveredWindow>& allWindows, double at);
    // Members tabbed aside behind a confirmed host go over to the host.
    void repointBackgroundedMembers();
    // A member window that closed inside its tab set hands its tab to the
    // sibling that survives it; false where none does.
    bool repointToSurvivingSibling(WindowID windowID);
    // After a sweep: what it holds of windows that are not alive is
    // forgotten, and members no longer tabbed aside (gone, or shown as
    // windows of their own again) are let go; one that shows goes back into
    // its group frame.
    void settle(const std::unordered_set<WindowID>& alive, const std::unordered_set<WindowID>& onScreen);
    // Whether the window the member is taken to be tabbed aside behind shows.
    bool isBehindShownHost(WindowID member, const std::unordered_set<WindowID>& onScreen) const {
        const auto host = tabbedAsideHost_.find(member);
        return host != tabbedAsideHost_.end() && onScreen.contains(host->second);
    }
    // The confirmed host the member is tabbed aside behind, where it shows
    // (among `onScreen`) and is no member itself.
    AXWindowRef shownHost(WindowID member, const std::unordered_set<WindowID>& onScreen) const;
    // Forgets every tabbed-aside member, verdict and confirmed host (no
    // group left).
    void clear();

    const std::map<WindowID, Rect>& tabbedAside() const { return tabbedAside_; }
    const std::map<WindowID, TabStackVerdict>& verdicts() const { return verdicts_; }

private:
    struct Sibling {
        AXWindowRef window;
        WindowID windowID = 0;
        std::string title;
    };
    void judgeHosts(const std::vector<WindowID>& hosts, ProcessID pid, double at);
    std::optional<Sibling> survivingSibling(WindowID windowID);
    void repoint(WindowID member, WindowID to, const AXWindowRef& window, const std::string& title);

    Environment env_;
    std::map<WindowID, Rect> tabbedAside_;         // where each member tabbed aside was last seen
    std::map<WindowID, WindowID> tabbedAsideHost_;  // the host each is taken to be behind
    std::map<WindowID, TabStackVerdict> verdicts_;
    std::map<WindowID, ConfirmedHost> confirmedHosts_;
    std::set<WindowID> confirmsInFlight_;
    std::shared_ptr<DispatchQueue> confirmQueue_;  // made with the first probe
};

}  // namespace tessaly
