/*
 * Implements the AXWindowSystem: tracked windows are kept by id, and each application they belong
 * to gets a lazily made connection holding its AXApplication, serial queue and observer stream.
 * Stream events arrive on the main thread through handle, which turns them into WindowSystemEvents
 * for onEvent. Every effect (frame writes, raises, close, shade, minimise) and every frame read is
 * queued on the application's serial queue, and results hop back through the main executor behind
 * lifetime_, so nothing is delivered once the object is gone. An application without a connection
 * gets an effect queue of its own, which connection() takes over later so queued effects keep
 * their order.
 */
#include "TessalyCore/AXWindowSystem.h"

#include <string>
#include <utility>
#include <variant>

#include "Platform/FrameLanding.h"
#include "Platform/Log.h"
#include "Platform/Overloaded.h"
#include "TessalyCore/ReconcileLog.h"

namespace tessaly {

namespace {

// The one timeout given to every AXApplication made here, both for connections and for effect
// contexts.
constexpr float kConnectionTimeout = AXApplication::Timeout::normal;

// For example "tessaly.ax." with pid 42 gives "tessaly.ax.42".
std::string queueLabel(const char* prefix, ProcessID pid) { return prefix + std::to_string(pid); }

}  // namespace

// Without a workspace no activation is heard, so a raise is never repeated; the guard keeps a late
// notification from reaching a destroyed object.
AXWindowSystem::AXWindowSystem(const PlatformServices& platform)
    : platform_(platform), services_(AXServices::make(platform)), observerThread_(*platform.queueFactory) {
    if (platform_.workspace) {
        activationObserver_ = platform_.workspace->addObserver(
            WorkspaceNotification::didActivateApplication, lifetime_.guarded([this](const WorkspaceEvent& event) {
                if (event.application) reassertIfRequested(event.application->pid);
            }));
    }
}

AXWindowSystem::~AXWindowSystem() {
    // Cancelled first, so no reassert can start while the connections are being torn down.
    activationObserver_.cancel();
    // Streams stop before anything they could reach goes away.
    for (auto& [pid, connection] : connections_) {
        if (connection.observers) connection.observers->invalidate();
    }
}

// Without a clock every moment reads as 0.0.
double AXWindowSystem::now() const { return platform_.clock ? platform_.clock->monotonic() : 0.0; }

bool AXWindowSystem::hasObserverStream(ProcessID pid) const {
    const auto it = connections_.find(pid);
    return it != connections_.end() && it->second.observers != nullptr;
}

// Finds or makes the application's connection; the stream's events reach handle only while
// lifetime_ lives.
AXWindowSystem::AppConnection& AXWindowSystem::connection(ProcessID pid) {
    if (const auto it = connections_.find(pid); it != connections_.end()) return it->second;
    // Effects already queued for this application keep their place: the
    // connection takes their queue over instead of starting a second one.
    std::shared_ptr<DispatchQueue> queue;
    if (const auto effect = effectQueues_.find(pid); effect != effectQueues_.end()) {
        queue = std::move(effect->second);
        effectQueues_.erase(effect);
    } else {
        queue = platform_.queueFactory->makeSerialQueue(queueLabel("tessaly.ax.", pid));
    }
    auto stream = AXObserverStream::make(services_, observerThread_, platform_.mainExecutor, pid,
                                         lifetime_.guarded([this](const AXAppEvent& event) { handle(event); }));
    // The lookup above failed, so this always inserts.
    auto [it, inserted] = connections_.emplace(
        pid, AppConnection{AXApplication(services_, pid, kConnectionTimeout), std::move(queue), std::move(stream)});
    return it->second;
}

// With a connection, its application and queue are reused; without one, a fresh AXApplication is
// made on each call but the queue is kept per pid, so effects asked one after another run in that
// order.
AXWindowSystem::EffectsContext AXWindowSystem::effectsContext(ProcessID pid) {
    if (const auto it = connections_.find(pid); it != connections_.end()) {
        return EffectsContext{it->second.app, it->second.queue};
    }
    auto& queue = effectQueues_[pid];
    if (!queue) queue = platform_.queueFactory->makeSerialQueue(queueLabel("tessaly.ax.effect.", pid));
    return EffectsContext{AXApplication(services_, pid, kConnectionTimeout), queue};
}

// Null windows and windows without an id are ignored; tracking an id again replaces its reference.
// Frame notifications are asked for only while framesReportedElsewhere is empty.
void AXWindowSystem::track(const AXWindowRef& window) {
    if (!window || !window->windowID) return;
    windowsByID_[*window->windowID] = window;
    AppConnection& c = connection(window->pid);
    if (c.observers) c.observers->observe(*window, !framesReportedElsewhere);
}

// The connection stays even when its last window is untracked; only dropConnection removes it.
void AXWindowSystem::untrack(WindowID windowID) {
    const auto it = windowsByID_.find(windowID);
    if (it == windowsByID_.end()) return;
    const ProcessID pid = it->second->pid;
    windowsByID_.erase(it);
    frameReadsQueued_.erase(windowID);
    if (const auto c = connections_.find(pid); c != connections_.end() && c->second.observers) {
        c->second.observers->stopObserving(windowID);
    }
}

void AXWindowSystem::dropConnection(ProcessID pid) {
    // A process id can come back for another application: its effect queue goes too.
    effectQueues_.erase(pid);
    const auto it = connections_.find(pid);
    if (it == connections_.end()) return;
    if (it->second.observers) it->second.observers->invalidate();
    connections_.erase(it);
    // The frame-read flags of the dropped windows go with them, so a later window with the same id
    // starts unflagged.
    std::erase_if(windowsByID_, [this, pid](const auto& entry) {
        if (entry.second->pid != pid) return false;
        frameReadsQueued_.erase(entry.first);
        return true;
    });
}

AXWindowRef AXWindowSystem::window(WindowID windowID) const {
    const auto it = windowsByID_.find(windowID);
    return it == windowsByID_.end() ? nullptr : it->second;
}

std::optional<GroupMember> AXWindowSystem::makeMember(const AXWindow& from) const {
    if (!from.windowID) return std::nullopt;
    // A window without a title gets an empty one.
    return GroupMember(*from.windowID, from.pid, from.title().value_or(std::string()));
}

void AXWindowSystem::report(const WindowSystemEvent& event) {
    if (onEvent) onEvent(event);
}

void AXWindowSystem::handle(const AXAppEvent& event) {
    using A = AXAppEvent;
    std::visit(Overloaded{
                   [](const A::WindowCreated&) {},
                   [&](const A::WindowDestroyed& e) {
                       // Only the window is forgotten; its application's connection and stream
                       // stay.
                       windowsByID_.erase(e.windowID);
                       frameReadsQueued_.erase(e.windowID);
                       report(WindowSystemEvent::windowDestroyed(e.windowID));
                   },
                   [&](const A::WindowMoved& e) {
                       if (!framesReportedElsewhere) reportFrameChange(e.windowID);
                   },
                   [&](const A::WindowResized& e) {
                       if (!framesReportedElsewhere) reportFrameChange(e.windowID);
                   },
                   [&](const A::WindowMiniaturized& e) {
                       if (!framesReportedElsewhere) {
                           report(WindowSystemEvent::windowMinimizedChanged(e.windowID, true));
                       }
                   },
                   [&](const A::WindowDeminiaturized& e) {
                       if (!framesReportedElsewhere) {
                           report(WindowSystemEvent::windowMinimizedChanged(e.windowID, false));
                       }
                   },
                   [&](const A::TitleChanged& e) { report(WindowSystemEvent::titleChanged(e.windowID, e.title)); },
                   [&](const A::FocusedWindowChanged& e) {
                       // A focus change to a window without an id is not reported.
                       if (e.window && e.window->windowID) {
                           report(WindowSystemEvent::focusedWindowChanged(*e.window->windowID, e.window->pid));
                       }
                   },
               },
               event.payload);
}

// With an outside frame owner it is asked to report; otherwise the frame is read here as after a
// move.
void AXWindowSystem::reportFrameAgain(WindowID of) {
    if (framesReportedElsewhere) framesReportedElsewhere(of);
    else reportFrameChange(of);
}

void AXWindowSystem::reportFrameChange(WindowID id) {
    const AXWindowRef tracked = window(id);
    // Nobody listens: the frame is not worth a read.
    if (!tracked || !onEvent) return;
    // With a prompt backend the frame is read on this thread and reported at once, without
    // queueing.
    if (services_->accessibility->handlesFramesPromptly()) {
        if (const auto frame = tracked->frame()) {
            report(WindowSystemEvent::windowFrameChanged(id, *frame, tracked->isFullScreen(), tracked->maximized(),
                                                         tracked->isShaded()));
        }
        return;
    }
    // A burst of moves makes one report: a read still queued reads the
    // frame after this change as well.
    auto& queued = frameReadsQueued_[id];
    if (!queued) queued = std::make_shared<std::atomic<bool>>(false);
    // The exchange returns the old flag: with three moves before the queue runs, the first sets it
    // and queues a read, the next two see true and return, and the one read sees the latest frame.
    if (queued->exchange(true)) return;
    auto deliver = lifetime_.guarded([this](const WindowSystemEvent& e) { report(e); });
    connection(tracked->pid).queue->async([tracked, id, queued, main = platform_.mainExecutor,
                                           deliver = std::move(deliver)] {
        queued->store(false);  // before the read: a change after it is reported again
        const auto frame = tracked->frame();
        // No frame means no report; the flag is already cleared, so the next change queues a new
        // read.
        if (!frame) return;
        const bool fullScreen = tracked->isFullScreen();
        const MaximizedAxes maximized = tracked->maximized();
        const bool shaded = tracked->isShaded();
        // The values are read on the queue and copied, so the main thread does not touch the
        // element.
        main->post([deliver, id, frame = *frame, fullScreen, maximized, shaded] {
            deliver(WindowSystemEvent::windowFrameChanged(id, frame, fullScreen, maximized, shaded));
        });
    });
}

void AXWindowSystem::setFrame(const Rect& frame, WindowID of) {
    if (const AXWindowRef w = window(of)) setFrame(frame, w);
}

// Only windows with an id can go through the frame writer; others are written on the effect queue.
void AXWindowSystem::write(const AXWindowRef& window, const Rect& frame, bool maximizes, std::function<void()> made) {
    if (frameWriter && window->windowID) {
        frameWriter(*window->windowID, window->pid, frame, maximizes, std::move(made));
        return;
    }
    effectsContext(window->pid).queue->async(std::move(made));
}

void AXWindowSystem::setFrame(const Rect& frame, const AXWindowRef& of) {
    if (!of) return;
    // The application is copied into the write, which is wrapped in its withEnhancedUIDisabled.
    write(of, frame, false, [app = effectsContext(of->pid).app, window = of, frame]() mutable {
        app.withEnhancedUIDisabled([&] { window->setFrame(frame); });
    });
}

void AXWindowSystem::setMaximized(MaximizedAxes axes, const Rect& frame, WindowID of) {
    const AXWindowRef tracked = window(of);
    if (!tracked) return;
    // The window's size increments let the landing check accept a frame that differs from the
    // asked one by those steps.
    const Size increments = FrameLanding::increments(platform_.windowHints.get(), of);
    write(tracked, frame, true, [app = effectsContext(tracked->pid).app, window = tracked, axes, frame, increments]() mutable {
        // For a single axis the frame is written first unless the window already sits beside it
        // within frameTolerance; for both axes or none that step is skipped.
        if (axes.any() && !(axes == MaximizedAxes::both())) {
            const std::optional<Rect> now = window->frame();
            if (!now || !FrameLanding::isLandedBeside(*now, frame, axes, frameTolerance, increments)) {
                app.withEnhancedUIDisabled([&] { window->setFrame(frame); });
            }
        }
        // Where the maximise cannot be set, the frame is written instead.
        if (!window->setMaximized(axes)) app.withEnhancedUIDisabled([&] { window->setFrame(frame); });
    });
}

void AXWindowSystem::readFrame(WindowID of, std::function<void(std::optional<Rect>)> completion) {
    const AXWindowRef tracked = window(of);
    // An untracked id completes at once, on the caller's thread.
    if (!tracked) {
        if (completion) completion(std::nullopt);
        return;
    }
    // The completion hops back like every other result: not at all once the
    // service is gone.
    auto deliver = lifetime_.guarded([completion = std::move(completion)](std::optional<Rect> frame) {
        if (completion) completion(frame);
    });
    connection(tracked->pid).queue->async([tracked, main = platform_.mainExecutor, deliver = std::move(deliver)] {
        const auto frame = tracked->frame();
        main->post([deliver, frame] { deliver(frame); });
    });
}

void AXWindowSystem::raiseAndActivate(WindowID windowID) {
    if (const AXWindowRef w = window(windowID)) raiseAndActivate(w);
}

void AXWindowSystem::raiseAndActivate(const AXWindowRef& target) {
    if (!target) return;
    std::optional<ProcessID> frontmostPID;
    if (platform_.workspace) {
        if (const auto front = platform_.workspace->frontmostApplication()) frontmostPID = front->pid;
    }
    // Each application's raises go out on its own queue, so two raises asked
    // for one after the other (the session raising a member back, then a
    // click on another member's tab) may be carried out the other way
    // round. One whose turn comes after a later one was carried out is
    // dropped, activation and all: the window asked for last stays in front.
    // The repeat armed for an earlier raise goes the same way: its
    // application activated late would bring that window back over this one.
    const std::uint64_t ticket = ++raisesAsked_;
    // A new raise cancels any repeat still armed for an earlier one.
    reassertGate_.pending.reset();
    const auto queue = effectsContext(target->pid).queue;
    queue->async([target, main = platform_.mainExecutor, made = raisesMade_, ticket,
                  afterRaise = lifetime_.guarded([this, target, frontmostPID, ticket] {
                      // Runs on the main thread; a later raise already carried out means this
                      // one's activation is dropped.
                      if (raisesMade_->load() > ticket) return;
                      reassertGate_.arm(target->pid, frontmostPID, target, now());
                      if (platform_.workspace) platform_.workspace->activate(target->pid);
                  })] {
        // raisesMade_ only grows: with tickets 5 and 6, if 6 runs first it stores 6, and 5 then
        // sees 6 > 5 and returns without raising. A failed compare_exchange_weak reloads latest,
        // so the check is repeated against the newest value.
        std::uint64_t latest = made->load();
        do {
            if (latest > ticket) return;
        } while (!made->compare_exchange_weak(latest, ticket));
        target->raise();
        main->post(afterRaise);
    });
}

void AXWindowSystem::reassertIfRequested(ProcessID activatedPID) {
    // The gate hands back a window only for an armed raise of this pid; an empty or null result
    // means nothing to repeat.
    const std::optional<AXWindowRef> target = reassertGate_.fire(activatedPID, now());
    if (!target || !*target) return;
    ReconcileLog::trace(LogCategory::activate, "reassert raise id=" +
                                                   std::to_string((*target)->windowID.value_or(0)) +
                                                   " pid=" + std::to_string(activatedPID));
    // Only the raise is repeated, without activating again.
    effectsContext(activatedPID).queue->async([window = *target] { window->raise(); });
}

void AXWindowSystem::close(WindowID windowID) {
    const AXWindowRef tracked = window(windowID);
    if (!tracked) return;
    // Queued on the connection's queue, so it runs after frame reads already queued for the
    // application.
    connection(tracked->pid).queue->async([tracked] { tracked->close(); });
}

void AXWindowSystem::setShaded(WindowID windowID, bool shaded) {
    const AXWindowRef tracked = window(windowID);
    if (!tracked) return;
    // Like close, ordered with the application's other queued work; untracked ids are ignored.
    connection(tracked->pid).queue->async([tracked, shaded] { tracked->setShaded(shaded); });
}

void AXWindowSystem::setMinimized(WindowID windowID, bool minimized) {
    const AXWindowRef tracked = window(windowID);
    if (!tracked) return;
    // The minimise is asked on the queue; the change is reported back only through the stream's
    // notifications or the frame owner.
    connection(tracked->pid).queue->async([tracked, minimized] { tracked->setMinimized(minimized); });
}

}  // namespace tessaly
