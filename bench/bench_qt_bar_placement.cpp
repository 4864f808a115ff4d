// How fast a tab bar follows its window on a real headless desktop (Xvfb +
// openbox), against a bare xcb loop doing the same on the same events in the
// same run:
// - a move: from the frame's ConfigureNotify to the bar's own ConfigureNotify
//   in place (its bottom edge on the frame's top) and directly above the
//   frame. The bar goes the program's way: the backend's event thread, the
//   main thread, the overlay manager rendering the group's new frame, one
//   ConfigureWindow. The bare loop, on a thread and connection of its own,
//   moves and restacks an override-redirect window with one ConfigureWindow;
//   like the bar's window it hears its own moves (StructureNotify).
// - a raise: another window is raised over the group, then the group's
//   window is raised again; from the frame's restack ConfigureNotify to the
//   bar's, directly above the frame again (through the backend's restack
//   report, not the 0.25 s tick).
// Two windows are followed, one by the bar and one by the bare loop, so that
// each can be directly above its own frame. Both are watched from a third
// connection that blocks on its socket (no busy polling).
// Targets: median at most 1.5x the bare loop's for moves and 2x for raises,
// 95th percentile within one 60 Hz frame (16.7 ms) for both.
#include "X11BenchDesktop.h"  // first: Qt's "emit" keyword would break the X11 headers

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/eventfd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <thread>

#include "BenchOutput.h"
#include "OverlayUI/OverlayManager.h"
#include "OverlayUI/PublicZOrderSync.h"
#include "OverlayUI/Qt/QtOverlayFactory.h"
#include "Platform/Qt/QtMainExecutor.h"
#include "Platform/ThreadQueueFactory.h"
#include "Platform/X11/X11FramePort.h"
#include "Platform/X11/X11Platform.h"
#include "TessalySession/FrameOwner.h"

namespace {

using namespace tessaly;
using Clock = std::chrono::steady_clock;

constexpr int kMoves = 300;
constexpr int kRaises = 60;
constexpr int kBarHeight = 30;
constexpr double kFrameBudget = 1.0 / 60;

struct Samples {
    std::vector<double> bar;   // seconds
    std::vector<double> bare;
    static double percentile(std::vector<double> v, double p) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
    }
};

struct Setup {
    std::unique_ptr<test::X11Desktop> desktop;
    xcb_window_t barWindow = kNoWindow, barPartner = kNoWindow, bareWindow = kNoWindow, other = kNoWindow;
    xcb_window_t barFrame = kNoWindow, bareFrame = kNoWindow, otherFrame = kNoWindow;
};

// The bare loop: on every ConfigureNotify of `frame`, one ConfigureWindow
// puts an override-redirect window of its own on the frame's top edge,
// directly above it.
class BareFollower {
public:
    BareFollower(const std::string& display, xcb_window_t frame) : frame_(frame) {
        x_ = X11Connection::open(display);
        xcb_connection_t* c = x_->get();
        window_ = xcb_generate_id(c);
        // Like any toolkit's window (the bar's is Qt's), it hears its own
        // moves: the server tells its owner before the watcher.
        const std::uint32_t values[] = {x_->screen().white_pixel, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, x_->root(), 0, 0, 100, kBarHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, frame_, XCB_CW_EVENT_MASK, &mask);
        xcb_map_window(c, window_);
        x_->sync();
        thread_ = std::thread([this] { run(); });
    }
    ~BareFollower() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(stop_, &one, sizeof one);
        thread_.join();
        close(stop_);
    }
    xcb_window_t window() const { return window_; }

private:
    void run() {
        xcb_connection_t* c = x_->get();
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {stop_, POLLIN, 0}};
        while (true) {
            while (XEvent event{xcb_poll_for_event(c)}) {
                if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) continue;
                const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
                if (e->window != frame_) continue;
                const std::uint32_t values[] = {static_cast<std::uint32_t>(e->x),
                                                static_cast<std::uint32_t>(e->y - kBarHeight), e->width,
                                                kBarHeight, frame_, XCB_STACK_MODE_ABOVE};
                xcb_configure_window(c, window_,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                         XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_SIBLING |
                                         XCB_CONFIG_WINDOW_STACK_MODE,
                                     values);
                xcb_flush(c);
            }
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;
        }
    }

    std::unique_ptr<X11Connection> x_;
    xcb_window_t frame_;
    xcb_window_t window_ = kNoWindow;
    int stop_ = eventfd(0, EFD_CLOEXEC);
    std::thread thread_;
};

// Watches every root child from a connection of its own and drives the
// windows through the window manager.
class Watcher {
public:
    explicit Watcher(const std::string& display) : x_(X11Connection::open(display)) {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_->get(), x_->root(), XCB_CW_EVENT_MASK, &mask);
        x_->sync();
    }

    void move(xcb_window_t window, int x, int y) {
        send(window, x_->atoms().NET_MOVERESIZE_WINDOW,
             {1u | (1u << 8) | (1u << 9) | (2u << 12), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
    }
    void activate(xcb_window_t window) { send(window, x_->atoms().NET_ACTIVE_WINDOW, {2u, XCB_CURRENT_TIME, 0u}); }

    // Until a ConfigureNotify of `window` comes (false after 2 s).
    bool waitForConfigure(xcb_window_t window) {
        const auto any = [](const xcb_configure_notify_event_t&) { return true; };
        const auto none = [](const xcb_configure_notify_event_t&, const xcb_configure_notify_event_t&) {
            return true;
        };
        return latency(window, any, kNoWindow, none).has_value();
    }

    // A frame's ConfigureNotify that `isFrameEvent` accepts, then the
    // follower's that `isFollowerEvent` accepts: the time between them
    // (none after 2 s; 0 without a follower).
    template <typename FrameTest, typename FollowerTest>
    std::optional<double> latency(xcb_window_t frame, FrameTest isFrameEvent, xcb_window_t follower,
                                  FollowerTest isFollowerEvent) {
        std::optional<Clock::time_point> frameAt;
        std::optional<Clock::time_point> followerAt;
        std::optional<xcb_configure_notify_event_t> frameEvent;
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (!followerAt || !frameAt) {
            while (XEvent event{xcb_poll_for_event(x_->get())}) {
                if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) continue;
                const auto now = Clock::now();
                const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
                if (e->window == frame && !frameAt && isFrameEvent(*e)) {
                    frameAt = now;
                    frameEvent = *e;
                } else if (e->window == follower && frameEvent && !followerAt && isFollowerEvent(*e, *frameEvent)) {
                    followerAt = now;
                }
            }
            if (followerAt && frameAt) break;
            if (frameAt && follower == kNoWindow) return 0.0;  // only the frame was waited for
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd p{xcb_get_file_descriptor(x_->get()), POLLIN, 0};
            poll(&p, 1, static_cast<int>(left));
        }
        return std::chrono::duration<double>(*followerAt - *frameAt).count();
    }

private:
    void send(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 3> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = type;
        for (std::size_t i = 0; i < data.size(); ++i) message.data.data32[i] = data[i];
        xcb_send_event(x_->get(), 0, x_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(x_->get());
    }

    std::unique_ptr<X11Connection> x_;
};

Setup* setup = nullptr;
Samples moves;
Samples raises;
int failures = 0;

// A follower in place for a frame event: bottom edge on the frame's top, directly above it.
bool inPlace(const xcb_configure_notify_event_t& follower, const xcb_configure_notify_event_t& frame) {
    return follower.x == frame.x && follower.y == frame.y - kBarHeight && follower.above_sibling == frame.window;
}
bool directlyAbove(const xcb_configure_notify_event_t& follower, const xcb_configure_notify_event_t& frame) {
    return follower.above_sibling == frame.window;
}

void measure(Watcher& watcher, xcb_window_t strip, xcb_window_t bare) {
    Setup& s = *setup;
    const auto record = [](std::optional<double> sample, std::vector<double>& into) {
        if (sample) into.push_back(*sample);
        else ++failures;
    };
    for (int i = 0; i < kMoves; ++i) {
        // Never where the window stands already (there would be no event).
        const int x = 240 + (i % 2) * 37 + (i % 7);
        const int y = 240 + (i % 2) * 23 + (i % 5);
        const bool barFirst = i % 2 == 0;
        for (const bool bar : {barFirst, !barFirst}) {
            const xcb_window_t window = bar ? s.barWindow : s.bareWindow;
            const xcb_window_t frame = bar ? s.barFrame : s.bareFrame;
            watcher.move(window, bar ? x : x + 800, y);
            const auto moved = [&](const xcb_configure_notify_event_t& e) { return e.y == y; };
            record(watcher.latency(frame, moved, bar ? strip : bare, inPlace), bar ? moves.bar : moves.bare);
        }
    }
    // The other window comes last, on top: put the followed ones over it first.
    for (const xcb_window_t window : {s.barWindow, s.bareWindow}) {
        watcher.activate(window);
        watcher.waitForConfigure(window == s.barWindow ? s.barFrame : s.bareFrame);
    }
    for (int i = 0; i < kRaises; ++i) {
        watcher.activate(s.other);
        if (!watcher.waitForConfigure(s.otherFrame)) ++failures;  // raised over both
        const bool barFirst = i % 2 == 0;
        for (const bool bar : {barFirst, !barFirst}) {
            const xcb_window_t frame = bar ? s.barFrame : s.bareFrame;
            watcher.activate(bar ? s.barWindow : s.bareWindow);
            const auto restacked = [&](const xcb_configure_notify_event_t& e) {
                return e.above_sibling != (bar ? strip : bare);
            };
            record(watcher.latency(frame, restacked, bar ? strip : bare, directlyAbove),
                   bar ? raises.bar : raises.bare);
        }
    }
}

void BM_BarPlacement(benchmark::State& state) {
    Setup& s = *setup;
    auto platform = X11Platform::open(s.desktop->display());
    auto main = std::make_shared<QtMainExecutor>();
    const auto services =
        platform->services(std::make_shared<SystemClock>(), main, std::make_shared<ThreadQueueFactory>());
    auto factory = std::make_shared<QtOverlayFactory>(platform->backend(), nullptr);
    factory->setFramePort(std::dynamic_pointer_cast<X11FramePort>(services.framePort));
    const auto frameOwner = FrameOwner::make(services.framePort);  // keeps the bar on its frame
    auto manager = std::make_shared<OverlayManager>(std::make_shared<PublicZOrderSync>(), nullptr, factory, services);
    manager->missionControlProbe = [] { return false; };  // no system overview on X11

    const auto windows = s.desktop->windows().read({s.barWindow, s.barPartner});
    TabGroup group(Uuid::random(), {GroupMember(s.barWindow, getpid(), windows[0].title),
                                    GroupMember(s.barPartner, getpid(), windows[1].title)},
                   s.barWindow, windows[0].frame);
    manager->apply(GroupEvent::groupCreated(group));
    const xcb_window_t strip = manager->bar(group.id)->stripPanel().windowNumber();

    // The program's way: the backend reports the frame's move, the main
    // thread renders the group at its new frame.
    auto follow = platform->backend()->subscribe([&, weak = std::weak_ptr<OverlayManager>(manager)](const X11Event& e) {
        if (e.kind != X11Event::Kind::frameChanged || !e.rootChild || e.frameWindow != s.barFrame) return;
        const Rect frame = e.geometry;
        main->post([weak, frame, &group] {
            const auto live = weak.lock();
            if (!live) return;
            group.frame = frame;
            live->apply(GroupEvent::groupChanged(group));
        });
    });
    BareFollower bare(s.desktop->display(), s.bareFrame);
    Watcher watcher(s.desktop->display());
    QEventLoop loop;
    std::thread measuring;
    for (auto _ : state) {
        measuring = std::thread([&] {
            measure(watcher, strip, bare.window());
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        measuring.join();
    }
    follow.cancel();
    manager->shutdown();
    state.counters["bar_median_us"] = Samples::percentile(moves.bar, 0.5) * 1e6;
    state.counters["bare_median_us"] = Samples::percentile(moves.bare, 0.5) * 1e6;
}

bool setUp(Setup& s) {
    using bench::WindowPlace;
    const auto windows = bench::createManagedWindows(
        *s.desktop, {WindowPlace{200, 200}, WindowPlace{200, 700}, WindowPlace{1000, 200}}, 500, 300);
    const auto other = bench::createManagedWindows(*s.desktop, {WindowPlace{100, 100}}, 1700, 600);
    if (windows.size() != 3 || other.size() != 1) return false;
    s.barWindow = windows[0];
    s.barPartner = windows[1];
    s.bareWindow = windows[2];
    s.other = other[0];
    const auto frames = s.desktop->windows().frameWindows({s.barWindow, s.bareWindow, s.other});
    s.barFrame = frames[0];
    s.bareFrame = frames[1];
    s.otherFrame = frames[2];
    return s.barFrame && s.bareFrame && s.otherFrame;
}

}  // namespace

int main(int argc, char** argv) {
    Setup s;
    s.desktop = bench::startDesktopOrSkip("bench_qt_bar_placement");
    if (!s.desktop) return 0;
    if (!setUp(s)) {
        std::printf("bench_qt_bar_placement: the test desktop did not manage the windows\n");
        return 1;
    }
    setup = &s;
    qputenv("DISPLAY", QByteArray::fromStdString(s.desktop->display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        benchmark::RegisterBenchmark("BM_BarPlacement", BM_BarPlacement)->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::ConsoleReporter reporter(bench::consoleOptions());
        status = bench::runBenchmarks(argc, argv, reporter);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const auto report = [](const char* what, const Samples& samples, double target) {
        const double barMedian = Samples::percentile(samples.bar, 0.5);
        const double bareMedian = Samples::percentile(samples.bare, 0.5);
        const double barP95 = Samples::percentile(samples.bar, 0.95);
        const double ratio = bareMedian > 0 ? barMedian / bareMedian : 0;
        const bool met = ratio <= target && barP95 <= kFrameBudget;
        std::printf("bar placement, %s: bar/bare = %.2fx (median %.0f us vs %.0f us), bar p95 %.2f ms over %zu "
                    "samples (target median <= %.1fx, p95 <= 16.7 ms: %s)\n",
                    what, ratio, barMedian * 1e6, bareMedian * 1e6, barP95 * 1e3, samples.bar.size(), target,
                    met ? "met" : "MISSED");
    };
    report("a move", moves, 1.5);
    report("raised again after another window", raises, 2.0);
    if (failures > 0) std::printf("bar placement: %d moves or raises were not followed within 2 s\n", failures);
    setup = nullptr;
    return status;
}
