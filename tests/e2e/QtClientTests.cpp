// A Qt window in a group, as users run them (qterminal beside an xterm):
// Qt windows ask for Static window gravity, which window managers place by
// rules of their own. Handed over as a relaunch hands it over (grouping by a
// drag is tested elsewhere, and the drag differs between window managers).
#include "EndToEndTest.h"
#include "GroupOnTop.h"

namespace tessaly::e2e {
namespace {

using WM = test::X11WindowManager;

class QtClientTest : public EndToEndOnWindowManager {};

// Moved by the window manager (as a pager moves it), whichever member is in
// front carries the other along, and the bar stands above it, clear of its
// title bar's controls; a click on the other tab brings that one forward on
// the same frame.
TEST_P(QtClientTest, AQtWindowAndATerminalFollowEachOtherWhicheverIsInFront) {
    const auto qt = desktop->launch({"qterminal"});
    ASSERT_TRUE(qt) << "qterminal did not start";
    const auto terminal = desktop->launchXterm("beside-qt", "80x24+700+400");
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(desktop->floatOnTilingManager(qt->window) && desktop->floatOnTilingManager(terminal->window));
    const std::vector<xcb_window_t> members{qt->window, terminal->window};
    ASSERT_TRUE(startProgramWithGroups({members}));
    ASSERT_TRUE(selectedTabOnTop(*desktop, *user, members));

    const auto& x = desktop->windows();
    std::string seen;
    const auto together = [&](xcb_window_t front, xcb_window_t behind, Point at) {
        return user->waitUntil([&] {
            const Rect f = user->frame(front);
            seen = "front at " + DesktopUser::describe(f) + ", behind at " + DesktopUser::describe(user->frame(behind)) +
                   ", bars " + DesktopUser::describe(user->bars());
            // Judged by the terminal's character cells, which it keeps to.
            return f.origin == at && user->shareFrame(terminal->window, qt->window) && user->barAbove(front).has_value();
        });
    };
    for (const std::size_t index : {0u, 1u, 0u}) {
        const xcb_window_t front = members[index];
        const xcb_window_t behind = members[1 - index];
        SCOPED_TRACE(front == qt->window ? "the Qt window in front" : "the terminal in front");
        // Looked for until it is read whole: it may be drawn anew this moment.
        std::optional<std::pair<ShownWindow, std::vector<ShownTab>>> bar;
        ASSERT_TRUE(user->waitUntil([&] { return (bar = groupBarOf(*desktop, *user, members)).has_value(); }));
        user->click(Point{bar->second[index].midX(), bar->first.rect.midY()});
        ASSERT_TRUE(selectedTabOnTop(*desktop, *user, members, front));
        for (const Point at : {Point{180, 160}, Point{420, 300}}) {
            ASSERT_TRUE(x.setPosition(front, at));
            EXPECT_TRUE(together(front, behind, at)) << "after the move to " << DesktopUser::describe(at) << ": " << seen;
        }
    }
    EXPECT_EQ(program->process().count("snap-back budget exhausted: "), 0u);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, QtClientTest,
                         ::testing::Values(WM::openbox, WM::xfwm4, WM::fluxbox, WM::icewm, WM::metacity, WM::marco,
                                           WM::kwin, WM::kwinComposited, WM::mutter, WM::muffin, WM::i3),
                         test::X11WindowManagerName());

}  // namespace
}  // namespace tessaly::e2e
