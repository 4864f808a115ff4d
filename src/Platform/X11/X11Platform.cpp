/*
 * Builds the X11 platform over one backend opened at the start, then makes each platform service
 * over that same backend, handing the main executor to those that take it. The frame port gets a
 * serial queue of its own for writes, and the backend gets a separate serial work queue. That work
 * queue is set once, by whichever of services or startWatching runs first with a queue factory.
 * Boot time is worked out from two kernel clocks.
 */
#include "Platform/X11/X11Platform.h"

#include "Platform/X11/X11Accessibility.h"
#include "Platform/X11/X11Displays.h"
#include "Platform/X11/X11FramePort.h"
#include "Platform/X11/X11HotkeyService.h"
#include "Platform/X11/X11InputMonitor.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "Platform/X11/X11LauncherBadges.h"
#include "Platform/X11/X11MoveAssist.h"
#include "Platform/X11/X11WindowHints.h"
#include "Platform/X11/X11WindowList.h"
#include "Platform/X11/X11WindowServer.h"
#include "Platform/X11/X11Workspace.h"

#include <time.h>

namespace tessaly {

namespace {

// Seconds as one double, or nullopt when clock_gettime reports failure; e.g. tv_sec 5 and tv_nsec
// 250000000 give 5.25.
std::optional<double> readClock(clockid_t id) {
    timespec ts{};
    if (clock_gettime(id, &ts) != 0) return std::nullopt;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

// Wall time now minus time since boot is the wall time of boot; e.g. 1000.0 now and 400.0 since
// boot give 600.0. The two clocks are read one after the other, so the result can be off by the
// gap between the reads.
std::optional<double> X11SystemProbes::kernelBootTime() const {
    const auto now = readClock(CLOCK_REALTIME);
    const auto sinceBoot = readClock(CLOCK_BOOTTIME);
    if (!now || !sinceBoot) return std::nullopt;
    return *now - *sinceBoot;
}

// The constructor is private, so this is the only way to get a platform, and it never gets one
// without a backend.
std::unique_ptr<X11Platform> X11Platform::open(const std::string& display) {
    auto backend = X11Backend::open(display);
    if (!backend) return nullptr;
    return std::unique_ptr<X11Platform>(new X11Platform(std::move(backend)));
}

PlatformServices X11Platform::services(std::shared_ptr<Clock> clock, std::shared_ptr<MainExecutor> main,
                                       std::shared_ptr<QueueFactory> queues) const {
    PlatformServices s;
    s.accessibility = std::make_shared<X11Accessibility>(backend_, main);
    s.windowList = std::make_shared<X11WindowList>(backend_, main);
    s.displays = std::make_shared<X11Displays>(backend_);
    s.workspace = std::make_shared<X11Workspace>(backend_, main);
    s.privateSymbols = std::make_shared<X11WindowServer>(backend_);
    s.dockBadges = std::make_shared<X11LauncherBadges>();
    s.systemProbes = std::make_shared<X11SystemProbes>();
    s.moveAssist = X11MoveAssist::create(backend_);
    s.windowHints = std::make_shared<X11WindowHints>(backend_);
    // With no queue factory the frame port is given a null write queue.
    s.framePort = X11FramePort::make(backend_, clock, queues ? queues->makeSerialQueue("tessaly.x11.frames") : nullptr);
    giveWorkQueue(queues);
    s.clock = std::move(clock);
    s.mainExecutor = std::move(main);
    s.queueFactory = std::move(queues);
    return s;
}

void X11Platform::giveWorkQueue(const std::shared_ptr<QueueFactory>& queues) const {
    if (!queues) return;
    // A null factory returns before call_once, so it does not use up the flag and a later call
    // with a factory can still set the queue; once set, later factories are ignored.
    std::call_once(workQueueGiven_, [&] { backend_->setWorkQueue(queues->makeSerialQueue("tessaly.x11.work")); });
}

bool X11Platform::startWatching(const std::shared_ptr<QueueFactory>& queues) const {
    giveWorkQueue(queues);
    return backend_->startWatching();
}

std::unique_ptr<InputMonitor> X11Platform::makeInputMonitor() const {
    return std::make_unique<X11InputMonitor>(backend_);
}

std::unique_ptr<HotkeyService> X11Platform::makeHotkeyService(std::shared_ptr<MainExecutor> main) const {
    return X11HotkeyService::create(backend_, std::move(main));
}

std::shared_ptr<KeyboardLayout> X11Platform::readKeyboardLayout() const {
    return X11KeyboardLayout::read(backend_->display());
}

}  // namespace tessaly
