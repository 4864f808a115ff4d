/*
 * Turns one process's accessibility notifications into AXAppEvent values handed to a handler on
 * the main executor. make builds a shared Core, starts the observer with a callback that holds
 * Core weakly, and subscribes the application element to window creation and focus changes.
 * observe and stopObserving add or drop per-window subscriptions and keep an element-to-ID list
 * that handle, running on the observer thread, uses to name windows. invalidate, also run by the
 * destructor, stops delivery before invalidating the observer.
 */
#include "AXKit/AXObserverStream.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "AXKit/AXApplication.h"
#include "AXKit/AXAttributes.h"
#include "Platform/AXNames.h"

namespace tessaly {

namespace {
// Used both for title reads and for the AXWindow built on a created or focus-changed notification.
constexpr float kStreamTimeout = AXApplication::Timeout::normal;
}

// Per-window subscriptions only; window creation and focus changes go on the application element
// in make. Built once, on first call.
const std::vector<std::string>& AXObserverStream::windowNotifications() {
    static const std::vector<std::string> names = {
        std::string(axname::elementDestroyed),   std::string(axname::windowMoved),
        std::string(axname::windowResized),      std::string(axname::windowMiniaturized),
        std::string(axname::windowDeminiaturized), std::string(axname::titleChanged)};
    return names;
}

struct AXObserverStream::Core {
    AXServicesRef services;
    std::shared_ptr<MainExecutor> main;
    ProcessID pid = 0;
    AXElement appElement;
    std::unique_ptr<AXObserverConnection> observer;
    Handler handler;

    // Guards observedWindows; held only for searches and edits.
    mutable std::mutex lock;
    // observe keeps at most one entry per window ID, so a lookup by ID finds a single pair.
    std::vector<std::pair<AXElement, WindowID>> observedWindows;

    // Held while an event is posted and while the stream is stopped, so that
    // no post is under way once invalidate() returns.
    std::mutex deliveryLock;
    std::atomic<bool> stopped{false};

    // The posted closure captures the handler and event by value, so it can run on the main thread
    // after this Core is gone.
    void deliver(AXAppEvent event) {
        std::lock_guard guard(deliveryLock);
        if (stopped.load()) return;
        main->post([handler = handler, event = std::move(event)] {
            if (handler) handler(event);
        });
    }

    std::optional<WindowID> observedID(const AXElement& element) const {
        std::lock_guard guard(lock);
        for (const auto& [e, id] : observedWindows) {
            if (e == element) return id;
        }
        return std::nullopt;
    }

    // Runs on the observer thread.
    void handle(const std::string& notification, const AXElement& element) {
        // Spares makeWindow and attribute reads after a stop; deliver checks again under
        // deliveryLock before posting.
        if (stopped.load()) return;
        if (notification == axname::windowCreated) {
            deliver({AXAppEvent::WindowCreated{makeWindow(element)}});
            return;
        }
        if (notification == axname::focusedWindowChanged) {
            deliver({AXAppEvent::FocusedWindowChanged{makeWindow(element)}});
            return;
        }
        // The lookup is by element, but every pair with the found ID is erased. A destroyed
        // element that was never observed delivers nothing.
        if (notification == axname::elementDestroyed) {
            std::optional<WindowID> destroyed;
            {
                std::lock_guard guard(lock);
                const auto it = std::find_if(observedWindows.begin(), observedWindows.end(),
                                             [&](const auto& pair) { return pair.first == element; });
                if (it != observedWindows.end()) {
                    destroyed = it->second;
                    std::erase_if(observedWindows, [&](const auto& pair) { return pair.second == *destroyed; });
                }
            }
            if (destroyed) deliver({AXAppEvent::WindowDestroyed{*destroyed}});
            return;
        }
        // An element not in the list can still be named through axPrivate when present; with
        // neither, the notification is dropped.
        std::optional<WindowID> id = observedID(element);
        if (!id && services->axPrivate) id = services->axPrivate->windowID(element);
        if (!id) return;
        if (notification == axname::windowMoved) deliver({AXAppEvent::WindowMoved{*id}});
        else if (notification == axname::windowResized) deliver({AXAppEvent::WindowResized{*id}});
        else if (notification == axname::windowMiniaturized) deliver({AXAppEvent::WindowMiniaturized{*id}});
        else if (notification == axname::windowDeminiaturized) deliver({AXAppEvent::WindowDeminiaturized{*id}});
        else if (notification == axname::titleChanged) {
            // A title that cannot be read within the timeout delivers no event.
            auto title = ax::readString(*services->accessibility, element, axname::title, kStreamTimeout);
            if (title) deliver({AXAppEvent::TitleChanged{*id, std::move(*title)}});
        }
    }

    AXWindowRef makeWindow(const AXElement& element) const {
        return std::make_shared<const AXWindow>(services, element, pid, kStreamTimeout);
    }
};

AXObserverStream::AXObserverStream(std::shared_ptr<Core> core) : core_(std::move(core)) {}

AXObserverStream::~AXObserverStream() { invalidate(); }

std::unique_ptr<AXObserverStream> AXObserverStream::make(AXServicesRef services, const AXObserverThread& thread,
                                                         std::shared_ptr<MainExecutor> main, ProcessID pid,
                                                         Handler handler) {
    auto core = std::make_shared<Core>();
    core->services = std::move(services);
    core->main = std::move(main);
    core->pid = pid;
    core->appElement = AXElement::application(pid);
    core->handler = std::move(handler);
    core->observer = core->services->accessibility->createObserver(pid);
    // No stream without an observer; callers get null.
    if (!core->observer) return nullptr;

    // The observer holds the stream weakly: a callback that runs keeps it
    // alive for its own duration, and one that comes late finds nothing.
    core->observer->start(thread.queue(), [weak = std::weak_ptr<Core>(core)](const AXElement& element,
                                                                              const std::string& notification) {
        if (const auto strong = weak.lock()) strong->handle(notification, element);
    });
    core->observer->addNotification(core->appElement, axname::windowCreated);
    core->observer->addNotification(core->appElement, axname::focusedWindowChanged);
    return std::unique_ptr<AXObserverStream>(new AXObserverStream(std::move(core)));
}

ProcessID AXObserverStream::pid() const { return core_->pid; }

// A window without an ID is ignored, and a second call for the same ID adds nothing, even with a
// different withFrames. With withFrames false only element-destroyed and title-changed are
// subscribed, so moves, resizes and miniaturizing go unreported.
void AXObserverStream::observe(const AXWindow& window, bool withFrames) {
    if (!core_->observer || !window.windowID) return;
    {
        std::lock_guard guard(core_->lock);
        for (const auto& pair : core_->observedWindows) {
            if (pair.second == *window.windowID) return;
        }
        core_->observedWindows.emplace_back(window.element, *window.windowID);
    }
    // Runs outside the lock, so handle may see the pair before its notifications are added.
    for (const std::string& name : windowNotifications()) {
        const bool ofFrames = name == axname::windowMoved || name == axname::windowResized ||
                              name == axname::windowMiniaturized || name == axname::windowDeminiaturized;
        if (withFrames || !ofFrames) core_->observer->addNotification(window.element, name);
    }
}

void AXObserverStream::stopObserving(WindowID windowID) {
    if (!core_->observer) return;
    std::optional<AXElement> removed;
    {
        std::lock_guard guard(core_->lock);
        const auto it = std::find_if(core_->observedWindows.begin(), core_->observedWindows.end(),
                                     [&](const auto& pair) { return pair.second == windowID; });
        if (it != core_->observedWindows.end()) {
            removed = it->first;
            core_->observedWindows.erase(it);
        }
    }
    // Removal goes through every name in windowNotifications, including ones observe skipped when
    // withFrames was false.
    if (!removed) return;
    for (const std::string& name : windowNotifications()) core_->observer->removeNotification(*removed, name);
}

// stopped is set under deliveryLock before the observer is invalidated, so a callback still
// running on the observer thread either finished its post already or posts nothing.
void AXObserverStream::invalidate() {
    if (!core_->observer) return;
    {
        std::lock_guard guard(core_->deliveryLock);
        core_->stopped.store(true);
    }
    core_->observer->invalidate();
}

// A copy taken under the lock; it may be stale once returned.
std::vector<WindowID> AXObserverStream::observedWindowIDs() const {
    std::lock_guard guard(core_->lock);
    std::vector<WindowID> ids;
    for (const auto& pair : core_->observedWindows) ids.push_back(pair.second);
    return ids;
}

}  // namespace tessaly
