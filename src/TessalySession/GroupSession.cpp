// Construction, wiring and shut-down; engine events and member tracking.
#include "TessalySession/GroupSession.h"

#include <algorithm>
#include <utility>

#include "AXKit/AXApplication.h"
#include "OverlayUI/PublicZOrderSync.h"
#include "OverlayUI/SkyLightZOrderSync.h"
#include "OverlayUI/TabStripGeometry.h"
#include "Platform/Log.h"
#include "Platform/Overloaded.h"
#include "PrivateAPIs/SkyLight.h"
#include "TessalyCore/ReconcileLog.h"
#include "TessalySession/FrameLog.h"

namespace tessaly {

// Qualified so that it reaches the namespace's free function rather than calling this member
// again.
std::string GroupSession::frameLog(const Rect& frame) { return tessaly::frameLog(frame); }

// Parts are built before anything that reaches them: the engine over the window system, the
// reconciler over the engine, the helpers over both. Callbacks are wired next, and sweeping and
// workspace observation start last.
GroupSession::GroupSession(Services services, bool usePublicZSync)
    : services_(std::move(services)), discovery_(services_.platform.windowList) {
    const PlatformServices& platform = services_.platform;

    // The badge monitor reads through a reader it keeps alive.
    auto reader = std::make_shared<DockBadgeReader>(platform.dockBadges);
    // The lambda holds the shared reader, so the reader lives as long as the monitor keeps the
    // lambda.
    badgeMonitor_ = std::make_unique<DockBadgeMonitor>([reader] { return reader->read(); }, platform.mainExecutor,
                                                       *platform.queueFactory, badgeInterval);

    windowSystem_ = std::make_shared<AXWindowSystem>(platform);
    engine_ = std::make_unique<GroupEngine>(windowSystem_);
    offSpaceReconciler_ = std::make_unique<OffSpaceReconciler>(*engine_, platform.workspace);

    std::shared_ptr<ZOrderSynchronizing> zSync;
    // The public synchroniser is used when asked for; otherwise the SkyLight one is used, built
    // over the platform's private symbols.
    if (usePublicZSync) zSync = std::make_shared<PublicZOrderSync>();
    else zSync = std::make_shared<SkyLightZOrderSync>(std::make_shared<SkyLight>(platform.privateSymbols));
    overlay_ = std::make_unique<OverlayManager>(std::move(zSync), services_.iconProvider, services_.overlayFactory,
                                                platform);

    OverlayFactory& factory = *services_.overlayFactory;
    colorPanel_ = factory.makeTabColorPanelController();
    barMergePreview_ = factory.makeInsertPreviewPanel();
    barCrossPrompt_ = factory.makeCrossPromptPanel();

    nativeTabs_.emplace(NativeTabs::Environment{
        .supported = services_.nativeWindowTabs,
        .engine = engine_.get(),
        .windowSystem = windowSystem_.get(),
        .discovery = &discovery_,
        .queues = platform.queueFactory,
        // Made here, on the main thread: the probe's queue only copies it.
        .post = [main = platform.mainExecutor,
                 asTurn = guarded([](const std::function<void()>& work) { work(); })](std::function<void()> work) {
            // Work from the native-tabs probe is first moved onto the main executor and only there
            // run through the guarded wrapper, so the wrapper itself is always invoked on the main
            // thread.
            main->post([asTurn, work = std::move(work)] { asTurn(work); });
        },
        .isGestureActive = [this](const Uuid& id) { return isGestureActive(id); },
    });
    liveFollow_.emplace(LiveFollow::Environment{
        .executor = platform.mainExecutor,
        .resync = guarded([this](const LiveFollow::Resync& resync) { runLiveFollowResyncCheck(resync); }),
    });
    pointerSettle_.emplace(PointerSettle::Environment{
        .executor = platform.mainExecutor,
        .isButtonDown = [this] { return isLeftButtonDown(); },
        .released = guarded([this](const PointerSettle::Waiting& waited) { settleAtPointerRelease(waited); }),
    });
    quietWaits_.emplace(QuietWaits::Environment{
        .executor = platform.mainExecutor,
        .still = guarded([this](WindowID windowID) { snapBackStillStray(windowID); }),
        .quiet = guarded([this](const Uuid& groupID, WindowID windowID) { snapBackQuietStray(groupID, windowID); }),
        .lookAgain = guarded([this](WindowID windowID) {
            // A window no longer in any group gets no new report.
            if (!engine_->group(windowID)) return;
            // A later minimise change starts its own quiet period: the
            // window's report after it comes back here if it still falls
            // inside.
            windowSystem_->reportFrameAgain(windowID);
        }),
        .maximizeQuiet = guarded([this](const Uuid& groupID, WindowID windowID) { relayWhenStill(groupID, windowID); }),
    });
    maximizeWaits_.emplace(MaximizeWaits::Environment{
        .executor = platform.mainExecutor,
        .now = [this] { return now(); },
        .frameDue = guarded(
            [this](const Uuid& groupID, const MaximizeWaits::HeldFrame& held) { adoptHeldFrame(groupID, held); }),
        .oneAxisDue = guarded([this](const Uuid& groupID, WindowID from) { followHeldPartialMaximize(groupID, from); }),
        .zoomDue = guarded([this](const Uuid& groupID, WindowID from, int reads) {
            zoomMaximizedBelowBar(groupID, from, reads);
        }),
    });
    displaySettle_.emplace(DisplaySettle::Environment{
        .executor = platform.mainExecutor,
        .now = [this] { return now(); },
        .disturbed = [this] { offSpaceReconciler_->clearConfirmationCountdowns(); },
        // And every second while the displays settle.
        .settling = [this] { sweepWithin(sweepInterval); },
        .settled = guarded([this] { resyncGroupsAfterDisplayChange(); }),
    });
    wireOverlay();
    wireEngine();
    windowSystem_->onEvent = guarded([this](const WindowSystemEvent& event) { handleWindowEvent(event); });
    // Only with a frame port: window-system writes go through the owner link, and frames come from
    // the owner's reads. Without a port, `frameWriter` and `framesReportedElsewhere` are left as
    // they are.
    if (platform.framePort) {
        ownerLink_.emplace(platform.framePort);
        windowSystem_->frameWriter = [this](WindowID window, ProcessID pid, const Rect& frame, bool maximizes,
                                            std::function<void()> made) {
            writeThroughOwner(window, pid, frame, maximizes, std::move(made));
        };
        // Frames and states are heard from the owner alone, in the order it
        // read them.
        ownerLink_->listen(platform.mainExecutor,
                           guarded([this](const FrameOwnerLink::Heard& heard) { heardFromOwner(heard); }));
        windowSystem_->framesReportedElsewhere = [this](WindowID window) { ownerLink_->reportAgain(window); };
    }
    if (platform.windowList) {
        // Bursts of window-list changes are gathered into one sweep within `sweepCoalesceDelay`.
        listChanges_ = platform.windowList->observeChanges(guarded([this] { sweepWithin(sweepCoalesceDelay); }));
    }
    scheduleNextSweep();
    observeWorkspace();
}

// `shutdown` returns at once if it already ran. Afterwards the engine's and window system's
// callbacks are cleared, even those `shutdown` leaves set, so that none runs on a destroyed
// session.
GroupSession::~GroupSession() {
    shutdown();
    // The engine's and the window system's callbacks reach back here.
    engine_->onEvent = nullptr;
    engine_->isFanOutExempt = nullptr;
    engine_->onLivenessEviction = nullptr;
    windowSystem_->onEvent = nullptr;
    windowSystem_->frameWriter = nullptr;
    windowSystem_->framesReportedElsewhere = nullptr;
}

void GroupSession::wireOverlay() {
    // The aliasing constructor shares ownership with `alive_` but points at the session, so the
    // delegate's pointer is tied to `alive_`, which `shutdown` resets.
    overlay_->setTabDelegate(std::shared_ptr<TabBarPanelDelegate>(alive_, this));
    overlay_->colorPresetsProvider = guarded([this] { return colorPresets_; });
    overlay_->sameAppCandidatesChecker = guarded(
        [this](const Uuid& groupID, WindowID windowID) { return hasSameAppCandidates(groupID, windowID); });
    // A badge is returned only when badges are shown, the pid resolves to an app path, and the
    // monitor holds a badge for that path; any gap yields nullopt.
    overlay_->badgeProvider = guarded([this](ProcessID pid) -> std::optional<std::string> {
        if (!showTabBadges_) return std::nullopt;
        const auto path = appPath(pid);
        if (!path) return std::nullopt;
        const auto& badges = badgeMonitor_->badges();
        const auto found = badges.find(*path);
        if (found == badges.end()) return std::nullopt;
        return found->second;
    });
    overlay_->displayMoveTargetsProvider = guarded([this](const Uuid& groupID) { return displayMoveTargets(groupID); });
    badgeMonitor_->onChange = guarded([this](const std::set<std::string>& changed) { applyBadges(changed); });
}

void GroupSession::wireEngine() {
    engine_->onEvent = guarded([this](const GroupEvent& event) { handleGroupEvent(event); });
    engine_->isFanOutExempt =
        guarded([this](WindowID windowID) { return nativeTabs_->tabbedAside().contains(windowID); });
    // An eviction is only logged, with the window's id and title.
    engine_->onLivenessEviction = guarded([](WindowID windowID, const std::string& title) {
        ReconcileLog::trace(LogCategory::reconcile, "liveness eviction " + std::to_string(windowID) + " '" + title +
                                                        "' (missingSweepLimit reached)");
    });
}

void GroupSession::observeWorkspace() {
    Workspace* workspace = services_.platform.workspace.get();
    if (!workspace) return;
    // Each handler is guarded and its observer token kept in `observers_`; `shutdown` clears that
    // list, which ends the observations.
    auto observe = [&](WorkspaceNotification kind, std::function<void(const WorkspaceEvent&)> handler) {
        observers_.push_back(workspace->addObserver(kind, guarded(std::move(handler))));
    };
    // A change of the active Space sweeps at once rather than waiting for the timer.
    observe(WorkspaceNotification::activeSpaceDidChange, [this](const WorkspaceEvent&) { runSweep(true); });
    observe(WorkspaceNotification::windowDidChangeSpace, [this](const WorkspaceEvent& event) {
        if (event.window) handleWindowSpaceChanged(*event.window);
    });
    observe(WorkspaceNotification::didTerminateApplication, [this](const WorkspaceEvent& event) {
        if (!event.application) return;
        // The members go first, so nothing reaches for a connection being dropped.
        engine_->handleAppTerminated(event.application->pid);
        windowSystem_->dropConnection(event.application->pid);
    });
    observe(WorkspaceNotification::didActivateApplication, [this](const WorkspaceEvent& event) {
        if (event.application) adoptFocusedMember(event.application->pid);
    });
    // A change of screen parameters starts a display settle. The sleep and wake notifications
    // below go to the same settle, each labelled with the notification that caused it.
    observe(WorkspaceNotification::screenParametersDidChange,
            [this](const WorkspaceEvent&) { displaySettle_->begin("screen-params"); });
    observe(WorkspaceNotification::willSleep, [this](const WorkspaceEvent&) { displaySettle_->sleep("willSleep"); });
    observe(WorkspaceNotification::screensDidSleep,
            [this](const WorkspaceEvent&) { displaySettle_->sleep("screensDidSleep"); });
    observe(WorkspaceNotification::screensDidWake,
            [this](const WorkspaceEvent&) { displaySettle_->wake("screensDidWake"); });
    observe(WorkspaceNotification::didWake, [this](const WorkspaceEvent&) { displaySettle_->wake("didWake"); });
}

void GroupSession::shutdown() {
    if (isShutDown_) return;
    isShutDown_ = true;
    // Timers, window-list observation and the wait helpers stop first, so none of them fires
    // during the later teardown steps.
    sweepTimer_.cancel();
    listChanges_.cancel();
    displaySettle_->stop();
    // Also the look a live follow ended below would ask for.
    liveFollow_->stop();
    pointerSettle_->stop();
    observers_.clear();
    if (hotkeys_) hotkeys_->unregisterAll();
    disableDragGrouping();
    // A group dragged by its bar stays where it is shown.
    settleBarDrags();
    overlay_->shutdown();
    badgeMonitor_->setActive(false);
    // From here on nothing reaches the session: bars' intents, engine and
    // window-system reports, the badge monitor and queued work do nothing,
    // and the window system no longer reads frames for nobody.
    windowSystem_->onEvent = nullptr;
    // The writes asked for so far still go out; nothing follows any more.
    if (ownerLink_) ownerLink_->owner().stopFollowing();
    alive_.reset();
}

// ---- Small shared helpers ----

void GroupSession::whenEngineIdle(std::function<void()> work) {
    // A depth above zero means an engine report is being handled further up the stack; the work is
    // then posted for later instead of running inside that report. At depth zero it runs at once,
    // inside a `Turn`.
    if (engineReportDepth_ == 0) {
        const Turn turn(*this);
        work();
        return;
    }
    services_.platform.mainExecutor->post(guarded(std::move(work)));
}

// The platform's monotonic clock; `maximizeWaits_` and `displaySettle_` use it as their time
// source.
double GroupSession::now() const { return services_.platform.clock->monotonic(); }

std::vector<ScreenBox> GroupSession::screens() const {
    // Without a displays service there are no screens.
    if (!services_.platform.displays) return {};
    return TabStripGeometry::screenBoxesCG(*services_.platform.displays);
}

std::optional<ProcessID> GroupSession::frontmostPID() const {
    if (!services_.platform.workspace) return std::nullopt;
    const auto front = services_.platform.workspace->frontmostApplication();
    if (!front) return std::nullopt;
    return front->pid;
}

// Without an input service, the button counts as up.
bool GroupSession::isLeftButtonDown() const { return services_.input && services_.input->isLeftButtonDown(); }

AXWindowRef GroupSession::focusedWindow(ProcessID pid) const {
    // A fresh `AXApplication` is made for the pid on each call, with `focusedWindowTimeout` as its
    // timeout.
    return AXApplication(windowSystem_->axServices(), pid, focusedWindowTimeout).focusedWindow();
}

// A linear scan over every member of every group.
bool GroupSession::hasMemberOf(ProcessID pid) const {
    return std::any_of(engine_->groups().begin(), engine_->groups().end(), [pid](const TabGroup& g) {
        return std::any_of(g.members.begin(), g.members.end(), [pid](const GroupMember& m) { return m.pid == pid; });
    });
}

// ---- Engine events and member tracking ----

void GroupSession::handleGroupEvent(const GroupEvent& event) {
    // The depth covers the whole handler, so any `whenEngineIdle` call made while handling this
    // event defers its work until later. The depth is lowered again at the end.
    ++engineReportDepth_;
    // The bars show the engine's state before anything else looks at it.
    overlay_->apply(event);
    // The group's members as they stand now; windows that left it are let
    // go once nothing holds them.
    const auto reindex = [this](const TabGroup& group) {
        // `std::exchange` stores the group's current windows and returns the previous list;
        // windows still in the group are then erased from it. For example, old [1, 2, 3] and new
        // [2, 3, 4] leave [1] as departed.
        std::vector<WindowID> departed = std::exchange(memberIndex_[group.id], group.windowIDs());
        std::erase_if(departed, [&](WindowID id) { return group.contains(id); });
        // Departed windows are not untracked here. Each is checked again later and kept if some
        // group holds it by then.
        untrackWhenSettled(std::move(departed));
        // A member's maximised state as it joins: a change from it is told
        // apart from a window that came in maximised.
        for (const WindowID id : group.windowIDs()) {
            // Only a window's first appearance is recorded; later events never overwrite it.
            if (memberMaximizes_.knows(id)) continue;
            const AXWindowRef window = windowSystem_->window(id);
            // A window that cannot be found joins as maximised on no axis.
            memberMaximizes_.joined(id, window ? window->maximized() : MaximizedAxes{});
        }
    };
    std::visit(Overloaded{
                   [&](const GroupEvent::GroupCreated& e) {
                       reindex(e.group);
                       // A new group is swept within a second, as its first look at the stacking.
                       sweepWithin(sweepInterval);
                   },
                   [&](const GroupEvent::GroupChanged& e) {
                       reindex(e.group);
                       // Send-backs are counted for the frame the group has
                       // now: restored, it comes back to its frame afresh.
                       for (const GroupMember& member : e.group.members) {
                           // Every member's send-back count is measured against the frame the
                           // group holds now.
                           snapBackBudget_.groupFrameIs(member.windowID, e.group.frame);
                       }
                       if (awaitsStackingLook(e.group)) sweepWithin(sweepInterval);
                       // A member with a header bar of its own brought to
                       // the front of a maximised group: the bar has no
                       // room on it.
                       if (isWindowManagerMaximized(e.group) &&
                           !overlay_->hasRoom(e.group.frame, e.group.activeWindowID)) {
                           // Deferred, because the engine is still inside its report.
                           whenEngineIdle([this, id = e.group.id] { zoomBelowBar(id); });
                       }
                       // Also deferred, so the active member is maximised only after this event
                       // has been fully handled.
                       if (memberMaximizes_.unlay(e.group.activeWindowID)) {
                           whenEngineIdle([this, id = e.group.id, active = e.group.activeWindowID] {
                               maximizeLaidMember(id, active);
                           });
                       }
                   },
                   [&](const GroupEvent::GroupDissolved& e) {
                       // A bar drag still running for the dissolved group is ended, deferred like
                       // the other follow-ups.
                       if (barDrags_.contains(e.groupID)) {
                           whenEngineIdle([this, id = e.groupID] { tabBarDidEndDrag(id); });
                       }
                       std::vector<WindowID> removed;
                       // The members come from `memberIndex_`, not from the event. A group never
                       // indexed yields an empty list, which `untrackWhenSettled` ignores.
                       if (const auto found = memberIndex_.find(e.groupID); found != memberIndex_.end()) {
                           removed = std::move(found->second);
                           memberIndex_.erase(found);
                       }
                       untrackWhenSettled(std::move(removed));
                       // The group's zoom and no-room maximise records are dropped with it.
                       zoomRecords_.forget(e.groupID);
                       noRoomMaximizes_.forget(e.groupID);
                   },
                   [](const GroupEvent::MemberTitleChanged&) {},
               },
               event.payload);
    // Runs after every event, title changes included.
    updateBadgeMonitor();
    --engineReportDepth_;
}

void GroupSession::untrackWhenSettled(std::vector<WindowID> windowIDs) {
    // Nothing is posted for an empty list.
    if (windowIDs.empty()) return;
    services_.platform.mainExecutor->post(guarded([this, windowIDs = std::move(windowIDs)] {
        for (const WindowID id : windowIDs) untrackIfUngrouped(id);
    }));
}

void GroupSession::untrackIfUngrouped(WindowID windowID) {
    // A window that has since joined some group stays tracked.
    if (engine_->group(windowID)) return;
    windowSystem_->untrack(windowID);
    // Once untracked, the window's maximise state and its roll record are forgotten too.
    forgetMemberMaximize(windowID);
    rolls_.forget(windowID);
}

}  // namespace tessaly
