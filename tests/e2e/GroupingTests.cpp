// The heart of the program on a real desktop: grouping two windows by a
// Shift-drag of a title bar (on openbox as it comes, too, with a Qt window,
// and where the window manager snaps the dragged window to edges), groups
// following their active window, strays snapping back, groups dissolving
// when a member goes, and groups surviving a window manager restart.
#include "EndToEndTest.h"
#include "GroupOnTop.h"

#include <signal.h>

#include <thread>

namespace tessaly::e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// openbox as people run it: Shift and a title-bar drag do not move a window
// by themselves; the program starts the move.
class GroupingTest : public EndToEndTest {
protected:
    test::X11Desktop::Options desktopOptions() const override {
        auto options = EndToEndTest::desktopOptions();
        options.manager = test::X11WindowManager::openbox;
        return options;
    }

    struct Pair {
        xcb_window_t active = kNoWindow;
        xcb_window_t inactive = kNoWindow;
        pid_t inactivePid = -1;  // the inactive member's client
    };

    // For a failure's message: the root's child the pointer is over and,
    // `afterPress`, whether another client still holds the pointer (a move
    // that never ended, say; the test's own grab is let go at once).
    std::string underPointer(const Pair& pair, bool afterPress = false) {
        const auto& x = desktop->connection();
        const auto reply = xcbReply(x.get(), xcb_query_pointer_reply, xcb_query_pointer(x.get(), x.root()));
        const xcb_window_t under = reply ? reply->child : kNoWindow;
        std::string said = under == user->screen.frameWindow(pair.active)     ? "the active member's frame"
                           : under == user->screen.frameWindow(pair.inactive) ? "the other member's frame"
                                                                              : "window " + std::to_string(under);
        if (!afterPress) return said;
        const auto grab = xcbReply(x.get(), xcb_grab_pointer_reply,
                                   xcb_grab_pointer(x.get(), 0, x.root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                    XCB_NONE, XCB_NONE, XCB_CURRENT_TIME));
        if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_pointer(x.get(), XCB_CURRENT_TIME);
        x.flush();
        return grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED ? said + ", the pointer held by another client"
                                                                       : said;
    }

    // Two xterms side by side, grouped by dragging the second onto the first.
    std::optional<Pair> groupedXterms(const std::string& name, int top) {
        const auto left = desktop->launchXterm(name + "-left", "80x20+60+" + std::to_string(top));
        const auto right = desktop->launchXterm(name + "-right", "80x20+760+" + std::to_string(top));
        if (!left || !right) {
            ADD_FAILURE() << "the xterms did not start";
            return std::nullopt;
        }
        auto pair = group(right->window, left->window);
        if (pair) pair->inactivePid = pair->inactive == left->window ? left->pid : right->pid;
        return pair;
    }

    // Groups `dragged` onto `target`; answers the pair with its active member
    // (the one the bar stands above).
    std::optional<Pair> group(xcb_window_t dragged, xcb_window_t target) {
        std::string why;
        if (!user->groupByDrag(dragged, target, why)) {
            ADD_FAILURE() << "no insert preview during the hover: " << why;
            return std::nullopt;
        }
        if (!user->waitForSharedFrame(dragged, target)) {
            ADD_FAILURE() << "the two windows never shared one frame";
            return std::nullopt;
        }
        if (!user->waitForGroupSettled(dragged, target)) {
            ADD_FAILURE() << "no bar directly above the group's active window, or that window is not active";
            return std::nullopt;
        }
        const xcb_window_t active = desktop->windows().activeWindow();
        return Pair{active, active == dragged ? target : dragged};
    }

    // The group's frame as the active member has it.
    Rect groupFrame(const Pair& pair) { return user->frame(pair.active); }
};

// 1. A Shift-drag of a title bar onto another window, on openbox's stock
// configuration.
TEST_F(GroupingTest, AShiftDragOfATitleBarOntoAnotherWindowMakesOneGroupWithOneBar) {
    ASSERT_TRUE(startProgram());
    const auto pair = groupedXterms("group", 120);
    ASSERT_TRUE(pair);
    EXPECT_TRUE(user->shareFrame(pair->active, pair->inactive));
    const auto bars = user->bars();
    ASSERT_EQ(bars.size(), 1u) << "one bar for one group";
    EXPECT_TRUE(user->waitUntil(
        [&] { return user->screen.isDirectlyAbove(bars.front().window, user->screen.frameWindow(pair->active)); }))
        << "the bar is not directly above its window";

    // Two tabs: the dragged window joined the target's group behind it, so
    // the first tab, at the bar's left end, is the target's; a click on it
    // brings that window forward.
    const Rect bar = bars.front().rect;
    user->click(Point{bar.minX() + 40, bar.midY()});
    EXPECT_TRUE(user->waitUntil([&] {
        return desktop->windows().activeWindow() == pair->inactive && user->barAbove(pair->inactive).has_value();
    })) << "the other tab did not bring its window forward";
}

// 1b. A Qt window (qterminal) Shift-dragged onto an xterm groups every time,
// also after the program has moved it (into the last group's frame): Qt
// windows ask for Static gravity, and openbox, when such a window was moved
// with another gravity, started its next drag a title bar's height away
// from the pointer, so the drag was not taken for a move.
TEST_F(GroupingTest, AQtWindowMovedByTheProgramGroupsByAShiftDragEveryTime) {
    ASSERT_TRUE(startProgram());
    const auto qt = desktop->launch({"qterminal"});
    ASSERT_TRUE(qt) << "qterminal did not start";
    constexpr int attempts = 4;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt) + " of " + std::to_string(attempts));
        // Targets take turns left and right, away from where the last group left the Qt window.
        const auto target = desktop->launchXterm("target-" + std::to_string(attempt),
                                                 attempt % 2 ? "80x20+60+120" : "80x20+800+420");
        ASSERT_TRUE(target);
        ASSERT_TRUE(user->focus(qt->window));
        ASSERT_TRUE(group(qt->window, target->window));
        // The target goes, the group with it; the Qt window stays where the
        // program put it.
        ASSERT_TRUE(desktop->windows().close(target->window));
        ASSERT_TRUE(user->waitForNoBars());
    }
}

// 2. The active member dragged by its title bar, then resized by a corner.
TEST_F(GroupingTest, TheGroupFollowsItsActiveWindowWhenItIsDraggedOrResized) {
    ASSERT_TRUE(startProgram());
    const auto pair = groupedXterms("follow", 150);
    ASSERT_TRUE(pair);

    // The bar keeps to the frame at every step of the drag: once openbox
    // has moved the frame with the pointer, the bar stands on it.
    const Point grab = user->titleBarPoint(pair->active);
    const Rect start = groupFrame(*pair);
    bool frameMoved = false;
    std::string seen;
    const auto barFollows = [&](Point p) {
        const Rect f = user->frame(pair->active);
        seen = "pointer at " + DesktopUser::describe(p) + ", frame " + DesktopUser::describe(f) + ", bars " +
               DesktopUser::describe(user->bars());
        frameMoved = std::abs(f.origin.x - (start.origin.x + p.x - grab.x)) <= DesktopUser::kEdgeResistance &&
                     std::abs(f.origin.y - (start.origin.y + p.y - grab.y)) <= DesktopUser::kEdgeResistance;
        return frameMoved && user->barAbove(pair->active).has_value();
    };
    user->input.moveTo(grab);
    user->input.press(1);
    const bool followed =
        user->movePointer(grab, Point{grab.x + 200, grab.y + 120}, DesktopUser::kDragStep, barFollows);
    user->input.release(1);
    EXPECT_TRUE(followed || !frameMoved) << "the bar fell behind the dragged window: " << seen;
    // On a loaded machine openbox itself may not move the frame with the
    // pointer; what must hold then is where everything ends up, checked below.
    const std::string lagged = followed ? std::string() : seen;
    EXPECT_TRUE(user->waitForSharedFrame(pair->inactive, pair->active)) << "the other member was not moved after the drop";
    EXPECT_TRUE(user->waitForBarAbove(pair->active));

    // A resize by the bottom-right corner of the frame.
    const Rect before = groupFrame(*pair);
    // Each step waits for openbox to have taken the last; a busy openbox
    // sometimes lets a press on the corner pass without a resize, or stops
    // following part of the way, and the user presses again on the corner
    // where it is now.
    bool resized = false;
    std::string attempts;
    for (int attempt = 0; attempt < 3 && !resized; ++attempt) {
        const Rect from = user->frame(pair->active);
        const Point corner{from.maxX() - 2, from.maxY() - 2};
        const auto sizeFollows = [&](Point p) {
            return user->frame(pair->active).size.width >= from.size.width + (p.x - corner.x) - 2 * DesktopUser::kDragStep;
        };
        // Pressed after a moment's rest on the corner, as a hand presses:
        // a busy openbox may take a press that comes with the pointer's
        // arrival for one on the window's inside.
        user->input.moveTo(corner);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const std::string pressedOn = underPointer(*pair);
        user->input.press(1);
        resized = user->movePointer(corner, Point{corner.x + 120, corner.y + 80}, DesktopUser::kDragStep, sizeFollows,
                                    std::chrono::seconds(2));
        user->input.release(1);
        attempts += " " + DesktopUser::describe(from) + " -> " + DesktopUser::describe(user->frame(pair->active)) +
                    " (pressed on " + pressedOn + (resized ? "" : "; after: " + underPointer(*pair, true)) + ");";
    }
    ASSERT_TRUE(resized) << "openbox did not resize the window by its corner:" << attempts;
    ASSERT_TRUE(user->waitUntil([&] { return user->frame(pair->active).size.width > before.size.width + 60; }))
        << "openbox did not resize the window";
    EXPECT_TRUE(user->waitForSharedFrame(pair->inactive, pair->active)) << "the other member did not take the new size";
    EXPECT_TRUE(user->waitForBarAbove(pair->active)) << "the bar does not match the resized frame";
    if (!lagged.empty()) GTEST_SKIP() << "openbox did not move the frame with the pointer: " << lagged;
}

// 3. A stray inactive member snaps back; one that will not stay in the
// group frame is sent back at most eight times, with one log line.
TEST_F(GroupingTest, AMovedInactiveMemberSnapsBackAndOneThatRefusesStopsAfterItsBudget) {
    ASSERT_TRUE(startProgram());
    const auto pair = groupedXterms("snap", 150);
    ASSERT_TRUE(pair);
    const Rect home = groupFrame(*pair);

    ASSERT_TRUE(desktop->windows().setPosition(pair->inactive, Point{home.origin.x + 150, home.origin.y + 90}));
    EXPECT_TRUE(user->waitForSharedFrame(pair->inactive, pair->active)) << "the stray did not come back";

    // A window that keeps putting itself back where it was moved (as an
    // application that restores its own frame does): each time the program
    // sends it home, it returns to the stray place.
    const Rect stray{home.origin.x + 150, home.origin.y + 90, home.size.width, home.size.height};
    constexpr const char* exhausted = "snap-back budget exhausted: ";
    // A move the program let pass (it ignores frames for a while after a
    // display change, for one) is made again a pixel aside after a second.
    auto lastPut = std::chrono::steady_clock::now();
    bool aside = false;
    const bool gaveUp = user->waitUntil([&] {
        if (program->process().count(exhausted) > 0) return true;
        const Point at = user->frame(pair->inactive).origin;
        const bool stale = std::chrono::steady_clock::now() - lastPut > seconds(1);
        if ((at != stray.origin && at != Point{stray.origin.x + 1, stray.origin.y}) || stale) {
            aside = stale ? !aside : false;
            desktop->windows().setPosition(pair->inactive, Point{stray.origin.x + (aside ? 1 : 0), stray.origin.y});
            lastPut = std::chrono::steady_clock::now();
        }
        return false;
    });
    ASSERT_TRUE(gaveUp) << "the program never gave up sending the window home";
    // The sends stop: put back once more, the window stays where it put
    // itself, and the line comes once.
    desktop->windows().setPosition(pair->inactive, stray.origin);
    ASSERT_TRUE(user->waitUntil([&] { return user->frame(pair->inactive).origin == stray.origin; }));
    EXPECT_FALSE(user->waitUntil([&] { return user->frame(pair->inactive).origin != stray.origin; },
                                 std::chrono::seconds(2)))
        << "sent home again after giving up";
    EXPECT_EQ(program->process().count(exhausted), 1u);
}

// 4. A member closed, another group's client killed: both groups go.
TEST_F(GroupingTest, ClosingOrKillingAMemberOfAPairDissolvesItsGroupAndTakesItsBarAway) {
    ASSERT_TRUE(startProgram());
    const auto first = groupedXterms("close", 80);
    ASSERT_TRUE(first);
    const auto second = groupedXterms("kill", 560);
    ASSERT_TRUE(second);
    ASSERT_EQ(user->bars().size(), 2u);

    ASSERT_TRUE(desktop->windows().close(first->inactive));
    EXPECT_TRUE(user->waitUntil([&] { return !user->barAbove(first->active); })) << "the closed member's group kept its bar";
    ASSERT_EQ(kill(second->inactivePid, SIGKILL), 0);
    EXPECT_TRUE(user->waitForNoBars()) << "the killed member's group kept its bar";

    // What is left are two ordinary windows: moving one moves nothing else.
    const Rect before = user->frame(second->active);
    ASSERT_TRUE(desktop->windows().setPosition(first->active, Point{400, 300}));
    ASSERT_TRUE(user->waitUntil([&] { return user->frame(first->active).origin == Point{400, 300}; }));
    EXPECT_EQ(user->frame(second->active), before);
}

// 5. openbox replaced by a new openbox, then quit and started again (its
// windows are without a window manager meanwhile): every member stays
// exactly on its group's frame (a terminal forgiven what its size
// increments force), the bars come back exactly on the new frames, and a
// replacement leaves the groups where they were (a new start may place
// windows anew).
TEST_F(GroupingTest, GroupsSurviveAWindowManagerRestartAndTheirBarsComeBack) {
    TessalyProgram::Options options;
    options.diagnostics = true;  // a failure's log tells what the session saw of the restart
    ASSERT_TRUE(startProgram(options));
    const auto first = groupedXterms("restart-a", 80);
    ASSERT_TRUE(first);
    // Windows of any size: exact to the pixel.
    const auto left = desktop->launchXlogo("480x300+60+560");
    const auto right = desktop->launchXlogo("480x300+760+560");
    ASSERT_TRUE(left && right);
    const auto second = group(right->window, left->window);
    ASSERT_TRUE(second);
    const std::vector<std::pair<Pair, Rect>> groups{{*first, groupFrame(*first)}, {*second, groupFrame(*second)}};

    for (const bool replaced : {true, false}) {
        const char* restart = replaced ? "replaced" : "restarted";
        const xcb_window_t oldFrame = user->screen.frameWindow(first->active);
        std::string why;
        ASSERT_TRUE(replaced ? desktop->replaceWindowManager(why) : desktop->restartWindowManager(why)) << why;
        ASSERT_TRUE(user->waitUntil([&] {
            const xcb_window_t now = user->screen.frameWindow(first->active);
            return now != oldFrame && now != first->active;
        })) << "the new window manager did not frame the windows";
        for (const auto& [pair, frame] : groups) {
            EXPECT_TRUE(user->waitUntil([&, &pair = pair, &frame = frame] {
                return (!replaced || groupFrame(pair) == frame) && user->shareFrame(pair.inactive, pair.active) &&
                       user->barAbove(pair.active);
            })) << restart << ": the group was at " << DesktopUser::describe(frame) << ", now its members at "
                << DesktopUser::describe(user->frame(pair.active)) << " and " << DesktopUser::describe(user->frame(pair.inactive))
                << ", bars " << DesktopUser::describe(user->bars());
        }
    }
    EXPECT_EQ(user->bars().size(), 2u);
    // The groups are alive: moving an active member still moves its partner.
    const Rect moved{200, 300, user->frame(first->active).size.width, user->frame(first->active).size.height};
    ASSERT_TRUE(desktop->windows().setFrame(first->active, moved));
    EXPECT_TRUE(user->waitUntil([&] {
        return user->frame(first->active).origin == moved.origin && user->shareFrame(first->inactive, first->active);
    })) << "moved to " << DesktopUser::describe(moved) << ", the members at "
        << DesktopUser::describe(user->frame(first->active)) << " and " << DesktopUser::describe(user->frame(first->inactive))
        << ", on top " << (topMemberOf(*user, {first->active, first->inactive}) == first->active ? "the moved one" : "the other");
    // A new window manager is no display change: nothing holds the move
    // back for a settle window, to undo it afterwards.
    EXPECT_EQ(program->process().count("display settle opened"), 0u);
}

// The grouping gesture on window managers that handle it differently:
// metacity, marco, mutter and muffin snap a window moved with Shift held
// from edge to edge (it jumps about instead of following the pointer), and
// KWin drops it into one of its tiles, so the program groups with Control
// there as it comes; openbox as it comes is the control. The pointer
// decides where the drop goes all the same.
class GroupingOnWindowManager : public EndToEndOnWindowManager {};

TEST_P(GroupingOnWindowManager, TheDefaultGestureOntoAnotherWindowGroupsEveryTime) {
    ASSERT_TRUE(startProgram());
    const bool kwin = manager() == test::X11WindowManager::kwin || manager() == test::X11WindowManager::kwinComposited;
    EXPECT_EQ(program->process().count("the window manager takes shift-drags for its tiles; grouping with control"),
              kwin ? 1u : 0u);
    const auto target = desktop->launchXlogo("300x240+100+150");
    ASSERT_TRUE(target);
    constexpr int attempts = 4;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt) + " of " + std::to_string(attempts));
        const auto dragged = desktop->launchXterm("dragged-" + std::to_string(attempt), "60x15+800+400");
        ASSERT_TRUE(dragged);
        ASSERT_TRUE(user->focus(dragged->window));
        std::string why;
        ASSERT_TRUE(user->groupByDrag(dragged->window, target->window, why)) << "no insert preview: " << why;
        EXPECT_TRUE(user->waitForSharedFrame(dragged->window, target->window)) << "the two never shared one frame";
        // One bar on the group's frame (metacity may stack the bar's backing
        // between the frame and the bar: only the place counts here).
        EXPECT_TRUE(user->waitUntil([&] { return user->barAbove(dragged->window, true).has_value(); }))
            << "no bar on the group's frame; bars: " << DesktopUser::describe(user->bars());
        ASSERT_TRUE(desktop->windows().close(dragged->window));
        ASSERT_TRUE(user->waitForNoBars());
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, GroupingOnWindowManager,
                         ::testing::Values(test::X11WindowManager::metacity, test::X11WindowManager::marco,
                                           test::X11WindowManager::openbox, test::X11WindowManager::kwin,
                                           test::X11WindowManager::kwinComposited, test::X11WindowManager::mutter,
                                           test::X11WindowManager::muffin),
                         test::X11WindowManagerName());

}  // namespace
}  // namespace tessaly::e2e
