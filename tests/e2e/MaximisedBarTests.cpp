// The bar of a group the window manager maximised: with no room above the
// group, it lies inside the title bar the window manager draws, keeps clear
// of its buttons and covers no pixel of the window; and a window that draws
// its own header bar (the window manager draws no title bar for it) keeps
// its header bar's controls uncovered, the group below the bar.
//
// The groups are handed over as a relaunch hands groups over: grouping by a
// drag is tested elsewhere.
#include "EndToEndTest.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tessaly::e2e {
namespace {

using WM = test::X11WindowManager;

// A run of columns along a title bar, root coordinates.
struct Span {
    double minX = 0;
    double maxX = 0;
};

class MaximisedBarTest : public EndToEndOnMaximisingWindowManager {
protected:
    test::X11Desktop::Options desktopOptions() const override {
        auto options = EndToEndOnMaximisingWindowManager::desktopOptions();
        options.openGl = true;  // GTK 4 windows draw as on a user's desktop
        return options;
    }
    void askWindowManager(xcb_window_t window, bool maximise) {
        const X11Connection& x = desktop->connection();
        const auto& a = x.atoms();
        x.sendClientMessage(x.root(), window, a.NET_WM_STATE, maximise ? 1 : 0, a.NET_WM_STATE_MAXIMIZED_VERT,
                            a.NET_WM_STATE_MAXIMIZED_HORZ, 2);
        x.flush();
    }
    bool maximised(xcb_window_t window) { return user->info(window).maximized().any(); }

    // What shows of the title bar the window manager draws over `client`:
    // from the top of the frame (or of the work area, where the frame
    // reaches beyond it) to the client's top.
    Rect titleBar(xcb_window_t client) {
        const X11WindowInfo i = user->info(client);
        const Rect shown = i.frame.intersection(user->screen.workArea());
        return Rect(shown.minX(), shown.minY(), shown.width(), i.clientFrame.minY() - shown.minY());
    }

    // The window manager's buttons on a maximised window's title bar, found
    // in its pixels: each run of columns at either end that differs from
    // the title bar's plain background (its most common column), runs
    // apart by less than the title bar's height counted as one.
    std::vector<Span> buttons(xcb_window_t client) {
        const Rect bar = titleBar(client);
        xcb_connection_t* c = desktop->connection().get();
        const int w = static_cast<int>(bar.width()), h = static_cast<int>(bar.height());
        if (w <= 0 || h <= 0) return {};
        auto image = xcbReply(c, xcb_get_image_reply,
                              xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, desktop->connection().root(),
                                            static_cast<std::int16_t>(bar.minX()),
                                            static_cast<std::int16_t>(bar.minY()),
                                            static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), ~0u));
        if (!image || xcb_get_image_data_length(image.get()) < 4 * w * h) return {};
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        const auto column = [&](int x) {
            std::vector<std::uint32_t> values;
            for (int y = 0; y < h; ++y) values.push_back(pixels[y * w + x] & 0xffffff);
            return values;
        };
        std::map<std::vector<std::uint32_t>, int> counts;
        for (int x = 0; x < w; ++x) ++counts[column(x)];
        const auto plain = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                               return a.second < b.second;
                           })->first;
        const auto differs = [&](int x) {
            const auto values = column(x);
            for (int y = 0; y < h; ++y) {
                for (int shift = 0; shift < 24; shift += 8) {
                    const int a = (values[y] >> shift) & 0xff, b = (plain[y] >> shift) & 0xff;
                    if (std::abs(a - b) > 24) return true;
                }
            }
            return false;
        };
        // From one end inwards: the first marked column, then on while the
        // gap to the next stays shorter than the title bar is high.
        const auto cluster = [&](int from, int step) -> std::optional<Span> {
            int x = from;
            while (x >= 0 && x < w && !differs(x)) x += step;
            if (x < 0 || x >= w) return std::nullopt;
            int first = x, last = x, gap = 0;
            for (x += step; x >= 0 && x < w && gap < h; x += step) {
                if (differs(x)) {
                    last = x;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            const int lo = std::min(first, last), hi = std::max(first, last);
            return Span{bar.minX() + lo, bar.minX() + hi + 1};
        };
        std::vector<Span> found;
        // The left end holds a menu button or an icon, and then the title:
        // only its first run of columns.
        for (int x = 0; x < w; ++x) {
            if (!differs(x)) continue;
            int end = x;
            while (end + 1 < w && (differs(end + 1) || (end + 2 < w && differs(end + 2)))) ++end;
            if (x < h * 2) found.push_back({bar.minX() + x, bar.minX() + end + 1});
            break;
        }
        if (const auto right = cluster(w - 1, -1)) found.push_back(*right);
        return found;
    }

    // The program's windows that lie on `area`, less those stacked below
    // `under`'s frame (a bar's backing band lies behind its window).
    std::vector<ShownWindow> overlaysOn(const Rect& area, xcb_window_t under = kNoWindow) {
        auto all = user->overlays();
        const auto stack = user->screen.stack();  // bottom to top
        const xcb_window_t frame = under == kNoWindow ? kNoWindow : user->screen.frameWindow(under);
        const auto position = [&](xcb_window_t w) {
            return std::find_if(stack.begin(), stack.end(), [w](const ShownWindow& s) { return s.window == w; });
        };
        std::erase_if(all, [&](const ShownWindow& w) {
            return w.rect.intersection(area).isEmpty() || (frame != kNoWindow && position(w.window) < position(frame));
        });
        return all;
    }
    // The program's strip on the title bar of `client`: the one of its
    // windows that lies on the title bar's rows.
    std::optional<ShownWindow> stripOn(xcb_window_t client) {
        const Rect bar = titleBar(client);
        const auto on = overlaysOn(Rect(bar.minX(), bar.minY(), bar.width(), std::max(1.0, bar.height())));
        if (on.size() != 1) return std::nullopt;
        return on.front();
    }

    // Whether `window`'s frame is stacked above `other`'s.
    bool inFront(xcb_window_t window, xcb_window_t other) {
        if (window == kNoWindow) return false;
        const auto stack = user->screen.stack();
        const xcb_window_t a = user->screen.frameWindow(window), b = user->screen.frameWindow(other);
        const auto at = [&](xcb_window_t w) {
            return std::find_if(stack.begin(), stack.end(), [w](const ShownWindow& s) { return s.window == w; });
        };
        return at(a) != stack.end() && at(b) != stack.end() && at(a) > at(b);
    }
    // What shows at the top of the terminal's client is the terminal (on
    // screen: a frame kept to the terminal's cells may reach past its edge).
    void expectFirstLineShows(xcb_window_t terminal, xcb_window_t other) {
        const auto firstLineShows = [&] {
            const Rect c = user->info(terminal).clientFrame.intersection(user->screen.workArea());
            return user->screen.showsOwnPixels(terminal, Rect(c.minX(), c.minY(), c.width(), 12));
        };
        EXPECT_TRUE(user->waitUntil(firstLineShows))
            << "the terminal's first line is covered: " << describe(terminal, other);
    }
    // A window that draws its own header bar (started by `argv`), grouped
    // in front of a terminal and maximised by the window manager: below the
    // bar, its header bar uncovered; maximised again, back (`comesBack`).
    void expectHeaderBarKept(const std::vector<std::string>& argv, bool comesBack);

    std::string describe(xcb_window_t client, xcb_window_t other = kNoWindow) {
        const X11WindowInfo i = user->info(client);
        return "frame " + DesktopUser::describe(i.frame) + (i.maximized().any() ? " maximised" : "") + ", client " +
               DesktopUser::describe(i.clientFrame) + ", title bar " + DesktopUser::describe(titleBar(client)) +
               ", the program shows " + DesktopUser::describe(user->overlays()) + ", the other member " +
               DesktopUser::describe(user->frame(other)) + (inFront(other, client) ? " in front" : "") +
               ", in front of the window " + DesktopUser::describe(overlaysOn(user->info(client).frame, client));
    }
};

// A terminal and xlogo maximised as a group: the bar fits in the terminal's
// title bar, clear of the window manager's buttons (found on another
// maximised terminal first), and the terminal's first line shows.
TEST_P(MaximisedBarTest, TheMaximisedBarFitsTheTitleBar) {
    // The window manager's buttons, on a maximised terminal of its own.
    std::vector<Span> buttonSpans;
    {
        user = std::make_unique<DesktopUser>(*desktop, 0);
        const auto probe = desktop->launchXterm("probe", "80x24+200+200");
        ASSERT_TRUE(probe);
        askWindowManager(probe->window, true);
        ASSERT_TRUE(user->waitUntil([&] { return maximised(probe->window) && titleBar(probe->window).height() > 0; }));
        // Drawn: the buttons are there, and stay the same for a moment.
        ASSERT_TRUE(user->waitUntil([&] { return !buttons(probe->window).empty(); }))
            << "no buttons found on " << describe(probe->window);
        desktop->waitUntil([] { return false; }, std::chrono::milliseconds(300));
        buttonSpans = buttons(probe->window);
        ASSERT_TRUE(desktop->windows().close(probe->window));
        ASSERT_TRUE(desktop->waitUntil([&] { return !desktop->windows().read(probe->window); }));
    }

    const auto terminal = desktop->launchXterm("fit-terminal", "80x24+300+260");
    const auto logo = desktop->launchXlogo("300x300+900+300");
    ASSERT_TRUE(terminal && logo);
    ASSERT_TRUE(startProgramWithGroups({{terminal->window, logo->window}}));
    ASSERT_TRUE(user->focus(terminal->window));
    ASSERT_TRUE(user->waitForBarAbove(terminal->window)) << describe(terminal->window, logo->window);

    askWindowManager(terminal->window, true);
    const auto client = [&] { return user->info(terminal->window).clientFrame; };
    // Inside the title bar, and nothing of the program's on the terminal.
    const auto fits = [&] {
        const auto strip = stripOn(terminal->window);
        return maximised(terminal->window) && user->shareFrame(terminal->window, logo->window) && strip &&
               DesktopUser::liesInTitleBar(strip->rect, user->info(terminal->window), titleBar(terminal->window)) &&
               overlaysOn(client(), terminal->window).empty();
    };
    // KWin lays a maximised terminal on whole character cells a moment
    // later, and the member behind, maximised after it, past the cells
    // until it is laid on them too: on a busy machine more than half a
    // second after the group first shared the work area.
    ASSERT_TRUE(user->waitUntilItHolds(fits, std::chrono::milliseconds(500)))
        << "the bar does not fit the title bar: " << describe(terminal->window, logo->window);

    const auto strip = stripOn(terminal->window);
    ASSERT_TRUE(strip);
    for (const Span& button : buttonSpans) {
        EXPECT_TRUE(strip->rect.maxX() <= button.minX || strip->rect.minX() >= button.maxX)
            << "the bar " << DesktopUser::describe(strip->rect) << " covers the window manager's buttons at "
            << button.minX << "-" << button.maxX;
    }
    // What the user sees at the top of the terminal is the terminal.
    expectFirstLineShows(terminal->window, logo->window);
}

// At twice the scale the bar is twice as high: where the title bar cannot
// hold it (all but metacity's), the group fills the work area below the
// bar instead; either way the terminal's first line shows.
TEST_P(MaximisedBarTest, AtTwiceTheScaleTheMaximisedBarCoversNothing) {
    const auto terminal = desktop->launchXterm("scaled-terminal", "80x24+300+260");
    const auto logo = desktop->launchXlogo("300x300+900+300");
    ASSERT_TRUE(terminal && logo);
    TessalyProgram::Options options;
    options.environment["QT_SCALE_FACTOR"] = "2";
    options.diagnostics = true;
    ASSERT_TRUE(startProgramWithGroups({{terminal->window, logo->window}}, options));
    user->barHeight = 2 * DesktopUser::kBarHeight;
    ASSERT_TRUE(user->focus(terminal->window));
    ASSERT_TRUE(user->waitForBarAbove(terminal->window)) << describe(terminal->window, logo->window);
    const Rect home = user->frame(terminal->window);

    askWindowManager(terminal->window, true);
    const Rect work = user->screen.workArea();
    const auto client = [&] { return user->info(terminal->window).clientFrame; };
    const auto coversNothing = [&] {
        if (!user->shareFrame(terminal->window, logo->window) || !overlaysOn(client(), terminal->window).empty()) {
            return false;
        }
        const auto strip = stripOn(terminal->window);
        const bool inside = maximised(terminal->window) && strip &&
                            DesktopUser::liesInTitleBar(strip->rect, user->info(terminal->window),
                                                        titleBar(terminal->window));
        const Rect f = user->frame(terminal->window);
        const auto bars = user->bars();
        const bool below = f.width() > home.width() + 200 && f.minY() >= work.minY() + user->barHeight &&
                           std::any_of(bars.begin(), bars.end(), [&](const ShownWindow& bar) {
                               return bar.rect.maxY() == f.minY() && bar.rect.height() == user->barHeight;
                           });
        return inside || below;
    };
    // Kept a moment, as above.
    ASSERT_TRUE(user->waitUntilItHolds(coversNothing, std::chrono::milliseconds(500)))
        << "the bar covers the terminal: " << describe(terminal->window, logo->window);
    expectFirstLineShows(terminal->window, logo->window);
}

// A window with a header bar of its own, in front of a group the window
// manager is asked to maximise: the window manager draws no title bar the
// bar could lie in, so the group fills the work area below the bar, the
// header bar's controls uncovered; asked again, the group comes back.
TEST_P(MaximisedBarTest, AHeaderBarWindowKeepsItsControlsWhenMaximised) {
    expectHeaderBarKept({"gtk3-widget-factory"}, true);
}

// The same with a GTK 4 window (its header bar holds the mode menu, the
// main menu and the window's buttons). Where it lands when it comes back
// depends on the shadow margins GTK 4 restores after a maximise, which
// the frame follows elsewhere.
TEST_P(MaximisedBarTest, AGtk4HeaderBarWindowKeepsItsControlsWhenMaximised) {
    expectHeaderBarKept({"gnome-calculator"}, false);
}

void MaximisedBarTest::expectHeaderBarKept(const std::vector<std::string>& argv, bool comesBack) {
    const auto factory = desktop->launch(argv);
    const auto terminal = desktop->launchXterm("beside-factory", "80x24+900+400");
    ASSERT_TRUE(factory && terminal);
    const Point place{200, 160};
    ASSERT_TRUE(desktop->windows().setPosition(factory->window, place));
    ASSERT_TRUE(desktop->waitUntil([&] {
        const auto info = desktop->windows().read(factory->window);
        return info && info->frame.origin == place;
    }));
    // The group is made at the size the window settles at, which is where
    // it comes back to.
    ASSERT_TRUE(waitForSteadyFrame(factory->window)) << "the window went on changing its size";
    TessalyProgram::Options options;
    options.diagnostics = true;
    ASSERT_TRUE(startProgramWithGroups({{factory->window, terminal->window}}, options));
    ASSERT_TRUE(user->focus(factory->window));
    ASSERT_TRUE(user->waitForBarAbove(factory->window)) << describe(factory->window, terminal->window);
    const Rect home = user->frame(factory->window);

    askWindowManager(factory->window, true);
    const Rect work = user->screen.workArea();
    // The header bar: the top of what the window shows.
    const auto headerBar = [&] {
        const Rect f = user->frame(factory->window);
        return Rect(f.minX(), f.minY(), f.width(), 40);
    };
    const auto belowTheBar = [&] {
        const Rect f = user->frame(factory->window);
        // (A large window may be as wide as the work area before.)
        const bool wide = f.width() > home.width() + 200 || f.width() >= work.width() - 2;
        return wide && f.minY() >= work.minY() + user->barHeight &&
               user->shareFrame(terminal->window, factory->window) && user->barAbove(factory->window).has_value();
    };
    ASSERT_TRUE(user->waitUntil(belowTheBar)) << "not filling the work area below the bar: "
                                              << describe(factory->window, terminal->window);
    desktop->waitUntil([] { return false; }, std::chrono::milliseconds(500));
    // On a busy machine the window manager's restore of the old size (the
    // program took the window out of its maximised state) may land after
    // the zoom; the program sends the zoom again at once, and the group
    // must not end restored.
    EXPECT_TRUE(user->waitUntil(belowTheBar, std::chrono::seconds(2)))
        << describe(factory->window, terminal->window);
    EXPECT_TRUE(user->waitUntil([&] { return user->screen.showsOwnPixels(factory->window, headerBar()); }))
        << "the header bar is covered: " << describe(factory->window, terminal->window);
    // fluxbox, maximising in steps, now and then keeps the state of a window
    // taken out of it on the way: its button then reads "restore".
    if (manager() == WM::fluxbox && maximised(factory->window)) {
        GTEST_SKIP() << "fluxbox kept the window's maximised state below the bar";
    }
    EXPECT_FALSE(maximised(factory->window)) << describe(factory->window, terminal->window);

    if (!comesBack) return;
    // Its maximise button again: back.
    askWindowManager(factory->window, true);
    EXPECT_TRUE(user->waitUntil([&] {
        return !maximised(factory->window) && user->frame(factory->window) == home &&
               user->barAbove(factory->window).has_value();
    })) << "not back at "
        << DesktopUser::describe(home) << ": " << describe(factory->window, terminal->window);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, MaximisedBarTest,
                         ::testing::Values(WM::openbox, WM::xfwm4, WM::icewm, WM::fluxbox, WM::metacity, WM::marco,
                                           WM::i3, WM::kwin, WM::kwinComposited, WM::mutter, WM::muffin),
                         test::X11WindowManagerName());

}  // namespace
}  // namespace tessaly::e2e
