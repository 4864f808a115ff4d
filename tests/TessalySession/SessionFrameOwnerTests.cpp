// One seeded run of everything that moves a group on the simulated desktop
// (moves of the active member, into the bar's room too, drags by the title
// bar and by the bar, a member made active, maximises with and without room
// for the bar, a member minimised and back, a roll up and down) and, once
// each step has settled, the frame owner's word on every member: it was
// last told the group's frame (or reported it and was told nothing since)
// and stands there, but for the members the group leaves where they are
// (minimised ones, and those the window manager holds maximised with the
// group, told the maximise instead).
#include <random>

#include "TessalySession/SessionDesktop.h"

namespace tessaly::testing {
namespace {

class FrameOwnerRun : public SessionDesktop {
protected:
    TabGroup group() const { return session->engine().group(1).value(); }

    void expectMembersOnTheGroupsFrame(const std::string& step) {
        const TabGroup g = group();
        const FrameOwner* owner = session->frameOwner();
        ASSERT_TRUE(owner);
        for (const GroupMember& member : g.members) {
            const WindowID id = member.windowID;
            if (!g.isUsable(id)) continue;  // minimised: left where it is
            EXPECT_EQ(frameOf(id), g.frame) << step << ": window " << id << " stands apart";
            if (id == g.activeWindowID || env.desktop->window(id)->maximized.any()) continue;
            // Told the group's frame, or last reported there and told nothing
            // else since (the user put it there while it was the active
            // member, or it stood there from the start).
            const bool told = owner->told(id) == g.frame;
            EXPECT_TRUE(told || owner->reported(id).value_or(g.frame) == g.frame)
                << step << ": window " << id << " told " << owner->told(id).value_or(Rect()) << ", reported "
                << owner->reported(id).value_or(Rect()) << ", group at " << g.frame;
        }
    }
};

TEST_F(FrameOwnerRun, EveryMemberIsToldTheGroupsFrameAfterEveryKindOfStep) {
    addWindow(1, editor, home);
    addWindow(2, terminal, Rect(300, 300, 700, 500));
    addWindow(3, browser, Rect(340, 340, 700, 500));
    for (const WindowID id : {1u, 2u, 3u}) env.desktop->setTitleBarHeight(id, 20);
    start(true);
    groupWindows(2, 1);
    groupWindows(3, 1);
    focus(1);
    session->engine().setActive(1);
    run(1.0);
    ASSERT_NO_FATAL_FAILURE(expectMembersOnTheGroupsFrame("grouped"));

    std::mt19937 random(34);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 120; ++step) {
        const TabGroup g = group();
        const WindowID active = g.activeWindowID;
        std::string what;
        switch (pick(9)) {
            case 0:
                what = "moved";
                env.desktop->moveWindow(active, g.frame.offsetBy(pick(81) - 40, pick(81) - 40));
                break;
            case 1:
                what = "moved into the bar's room";
                env.desktop->moveWindow(active, Rect(g.frame.minX(), 5, g.frame.width(), g.frame.height()));
                break;
            case 2: {
                what = "dragged by its title bar";
                const Point to{g.frame.midX() + pick(201) - 100, g.frame.minY() + titleStrip / 2 + pick(101) - 20};
                play(titleDrag(active, to, 20), 0.6);
                break;
            }
            case 3:
                what = "dragged by the bar";
                for (int i = 0; i < 5; ++i) session->tabBarDidDragBy(g.id, {8.0 * (pick(3) - 1), 6}, 0);
                run(0.1);
                session->tabBarDidEndDrag(g.id);
                break;
            case 4: {
                what = "another member made active";
                const WindowID id = g.members[static_cast<std::size_t>(pick(3))].windowID;
                if (g.isUsable(id)) session->tabBarDidSelectTab(g.id, id);
                break;
            }
            case 5: {
                const bool room = pick(2) == 0;
                what = room ? "maximised and back" : "maximised without room and back";
                env.desktop->setTitleBarHeight(active, room ? 20 : 0);
                env.desktop->setMaximized(active, MaximizedAxes::both());
                run(1.5);
                if (room) env.desktop->setMaximized(active, {}, g.frame);
                else env.desktop->setMaximized(active, MaximizedAxes::both());
                break;
            }
            case 6: {
                what = "a member minimised and back";
                const WindowID id = g.members[static_cast<std::size_t>(pick(3))].windowID;
                if (id == active) continue;
                env.desktop->setMinimized(id, true);
                run(1.0);
                env.desktop->setMinimized(id, false);
                break;
            }
            case 7:
                what = "rolled up and down";
                env.desktop->setShaded(active, true);
                run(1.0);
                env.desktop->setShaded(active, false);
                break;
            case 8: {
                what = "a member moved by someone else";
                const WindowID id = g.members[static_cast<std::size_t>(pick(3))].windowID;
                if (id == active || !g.isUsable(id)) continue;
                env.desktop->moveWindow(id, g.frame.offsetBy(pick(201) - 100, pick(201) - 100));
                break;
            }
        }
        run(2.5);
        ASSERT_NO_FATAL_FAILURE(expectMembersOnTheGroupsFrame("step " + std::to_string(step) + ", " + what));
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace tessaly::testing
