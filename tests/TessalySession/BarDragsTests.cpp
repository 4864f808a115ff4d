// A bar drag over two displays side by side: the frame under the pointer is
// pushed at most the cap past the frame shown, so a pull back shows at once;
// a merge on offer takes the place of a move to the other display, and a
// step stores the drag with the offers of the step before; the display the
// drag began on gone, the drag goes on and a release lands on a display that
// is left; a release commits the frame shown (forced while members were
// parked, sent to the active member when it changed or was parked) or the
// frame against the entered edge of the display offered. And the release's
// other decisions: which group a drop merges into, whether it merges, and
// which parked members go back.
#include "TessalySession/BarDrags.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using WindowPlacement::Crossing;
using WindowPlacement::Side;

constexpr double kStrip = 30;
constexpr double kEdgeKeep = 8;
const Size kSmallest{200, kStrip};
const ScreenBox kMain{Rect(0, 0, 1920, 1080), Rect(0, 25, 1920, 1055)};
const ScreenBox kRight{Rect(1920, 0, 1920, 1080), Rect(1920, 0, 1920, 1080)};
const ScreenBox kRightSmaller{Rect(1920, 0, 1280, 1024), Rect(1920, 0, 1280, 1024)};

TEST(BarDrags, TheDragIsShownOnItsDisplayOffersOneThingAtATimeAndTheReleaseLandsOnADisplayLeft) {
    BarDrags drags(kEdgeKeep);
    const std::vector<ScreenBox> both{kMain, kRight};
    const Uuid group = Uuid::random();
    const Uuid other = Uuid::random();
    EXPECT_FALSE(BarDrags::begin(Rect(5000, 200, 700, 500), both)) << "a group on no display is not dragged";

    std::optional<BarDragSession> begun = BarDrags::begin(Rect(1100, 200, 700, 500), both);
    ASSERT_TRUE(begun);
    EXPECT_EQ(begun->host, kMain);
    begun->parked = {{1, nullptr}, {5, nullptr}};
    const auto stepped = [&](BarDragSession drag, Point delta, const std::vector<ScreenBox>& screens) {
        std::optional<BarDrags::Step> step = drags.step(std::move(drag), delta, screens, kStrip);
        EXPECT_TRUE(step);
        drags.keep(group, step->drag);
        return *step;
    };

    // Held at the shared edge; the push beyond is kept up to the cap only,
    // so that a pull back moves the group at once.
    BarDrags::Step step = stepped(*begun, {620, 0}, both);
    EXPECT_EQ(step.drag.pending, Rect(1220, 200, 700, 500));
    EXPECT_EQ(step.drag.raw, Rect(1244, 200, 700, 500));
    EXPECT_EQ(step.crossing, (Crossing{Side::right, kRight}));
    step = stepped(drags.at(group), {-30, 0}, both);
    EXPECT_EQ(step.drag.pending, Rect(1214, 200, 700, 500));
    step = stepped(drags.at(group), {30, 0}, both);
    ASSERT_TRUE(step.crossing);

    // A merge on offer: no move to the other display at the same time.
    EXPECT_FALSE(drags.offer(group, other, step.crossing));
    EXPECT_EQ(drags.at(group).mergeTarget, other);
    EXPECT_FALSE(drags.at(group).crossing);
    EXPECT_EQ(drags.offer(group, std::nullopt, step.crossing), step.crossing);
    EXPECT_FALSE(drags.at(group).mergeTarget);
    // The next step keeps what was offered until it offers anew: a bar
    // hidden as it moves ends the drag with that.
    step = stepped(drags.at(group), {5, 0}, both);
    EXPECT_EQ(drags.at(group).crossing, (Crossing{Side::right, kRight}));

    // Released with the other display offered: against its entered edge,
    // sent and forced.
    BarDrags::Drop drop = drags.drop(drags.at(group), 2, both, kStrip, kSmallest);
    EXPECT_EQ(drop.frame, Rect(1920, 200, 700, 500));
    EXPECT_TRUE(drop.crossed && drop.sendActive && drop.force);

    // That display unplugged before the release: the frame shown, forced
    // for the parked members, sent only to a parked member made active.
    const std::vector<ScreenBox> mainOnly{kMain};
    drop = drags.drop(drags.at(group), 2, mainOnly, kStrip, kSmallest);
    EXPECT_EQ(drop.frame, Rect(1220, 200, 700, 500));
    EXPECT_FALSE(drop.crossed || drop.sendActive);
    EXPECT_TRUE(drop.force);
    EXPECT_TRUE(drags.drop(drags.at(group), 5, mainOnly, kStrip, kSmallest).sendActive);

    // Nothing offered any more: the frame shown, unforced without parked
    // members.
    ASSERT_TRUE(drags.withdrawOffers(group));
    BarDragSession unparked = drags.at(group);
    EXPECT_FALSE(unparked.crossing || unparked.mergeTarget);
    unparked.parked.clear();
    drop = drags.drop(unparked, 2, both, kStrip, kSmallest);
    EXPECT_EQ(drop.frame, Rect(1220, 200, 700, 500));
    EXPECT_FALSE(drop.crossed || drop.sendActive || drop.force);

    // A drag begun on the right display, which then changes: a release
    // lands on the display as it is now, wholly on it, and sends the frame.
    std::optional<BarDragSession> right = BarDrags::begin(Rect(3000, 600, 700, 400), both);
    ASSERT_TRUE(right);
    const std::vector<ScreenBox> changed{kMain, kRightSmaller};
    drop = drags.drop(*right, 2, changed, kStrip, kSmallest);
    EXPECT_EQ(drop.frame, Rect(2500, 600, 700, 400));
    EXPECT_TRUE(drop.sendActive);
    // A step goes on on the display the group is shown on, else on the
    // main one, where at the outer edge it keeps only a little on it.
    EXPECT_EQ(drags.step(*right, {0, 0}, changed, kStrip)->drag.host, kRightSmaller);
    step = *drags.step(*right, {0, 0}, mainOnly, kStrip);
    EXPECT_EQ(step.drag.host, kMain);
    EXPECT_EQ(step.drag.pending, Rect(1920 - kEdgeKeep, 600, 700, 400));
    EXPECT_FALSE(drags.step(*right, {0, 0}, {}, kStrip)) << "no display left: no step";

    // The end takes the drag away, once.
    EXPECT_EQ(drags.groups(), std::vector<Uuid>{group});
    EXPECT_TRUE(drags.take(group));
    EXPECT_FALSE(drags.take(group));
    EXPECT_TRUE(drags.empty());
    EXPECT_FALSE(drags.withdrawOffers(group));
    EXPECT_FALSE(drags.offer(group, std::nullopt, Crossing{Side::right, kRight})) << "no drag: nothing offered";
}

TEST(BarDropDecisions, TheMergeTargetOverlapsMostByAtLeastItsSpanAndAQuarter) {
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
    const Rect dragged{0, 0, 1000, 800};
    const auto pick = [&](std::vector<MergeCandidate> among) { return BarDrags::mergeTargetPick(dragged, among); };
    // 39.9 wide never qualifies, however large the share; 40 does.
    EXPECT_FALSE(pick({{a, Rect(960.1, 0, 100, 800), false, true}}));
    EXPECT_EQ(pick({{a, Rect(960, 0, 100, 800), false, true}}), a);
    // A small group must be overlapped by a quarter of its own area (exactly
    // a quarter will do); a large one by a quarter of the dragged frame's.
    EXPECT_FALSE(pick({{a, Rect(900, 710, 200, 200), false, true}}));  // 100 x 90 of 200 x 200
    EXPECT_EQ(pick({{a, Rect(900, 700, 200, 200), false, true}}), a);   // 100 x 100
    EXPECT_FALSE(pick({{a, Rect(751, 0, 2000, 1000), false, true}}));  // 249 x 800 of 1000 x 800
    EXPECT_EQ(pick({{a, Rect(750, 0, 2000, 1000), false, true}}), a);
    // Locked, or nothing on the desktop: never; equal overlaps: the earlier.
    EXPECT_FALSE(pick({{a, dragged, true, true}, {b, dragged, false, false}}));
    EXPECT_EQ(pick({{a, Rect(500, 0, 1000, 800), false, true}, {b, Rect(-500, 0, 1000, 800), false, true},
                    {c, Rect(0, 100, 1000, 800), false, true}}),
              c);
    EXPECT_EQ(pick({{a, Rect(500, 0, 1000, 800), false, true}, {b, Rect(-500, 0, 1000, 800), false, true}}), a);

    int asked = 0;
    const auto mergeable = [&](bool answer) {
        return [&asked, answer](const Uuid&) {
            ++asked;
            return answer;
        };
    };
    EXPECT_EQ(BarDrags::dropOutcome(false, a, false, mergeable(true)), BarDropOutcome::abandon());
    EXPECT_EQ(BarDrags::dropOutcome(true, std::nullopt, false, mergeable(true)), BarDropOutcome::commitFrame());
    EXPECT_EQ(BarDrags::dropOutcome(true, a, true, mergeable(true)), BarDropOutcome::commitFrame());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(BarDrags::dropOutcome(true, a, false, mergeable(false)), BarDropOutcome::commitFrame());
    EXPECT_EQ(BarDrags::dropOutcome(true, a, false, mergeable(true)), BarDropOutcome::merge(a));
    EXPECT_NE(BarDropOutcome::merge(a), BarDropOutcome::merge(b));
    EXPECT_EQ(asked, 2);

    const std::vector<ParkedMember> parked{{3, nullptr}, {1, nullptr}, {2, nullptr}};
    const auto stranded = BarDrags::stranded(parked, {1, 4});
    ASSERT_EQ(stranded.size(), 2u);
    EXPECT_EQ(stranded[0].windowID, 3u);
    EXPECT_EQ(stranded[1].windowID, 2u);
}

}  // namespace
}  // namespace tessaly
