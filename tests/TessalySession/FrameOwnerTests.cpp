// The frame owner on a port that records what goes out: a follow moves each
// member once, and only where it was not told the frame already; the
// session's write that a follow sent already, or that answers a read the
// window has moved on from, does not go out; a window written to is not
// followed on what it reports from before the server had the write, and a
// read before the session's newest write is known as such; a frame told a
// moment ago is one the window passes through; a drag the session holds
// puts the members behind the window at once while the button is held; a
// shown bar is put back on its frame as the frame reports, and only while
// it is followed. The session's end of the talk tells the owner what changed
// of its groups, and what the session wrote. Virtual clock.
#include "TessalySession/FrameOwner.h"

#include <gtest/gtest.h>

#include "TessalySession/FrameOwnerLink.h"

#include <vector>

#include "Platform/Clock.h"
#include "Platform/ManualMainExecutor.h"

namespace tessaly {
namespace {

class RecordingPort final : public FramePort {
public:
    explicit RecordingPort(VirtualClock& clock) : clock_(clock) {}

    struct Sent {
        WindowID window = 0;
        Rect frame;
        bool made = false;  // by the session's own write
        friend bool operator==(const Sent&, const Sent&) = default;
    };
    std::vector<Sent> sent;
    std::weak_ptr<Owner> owner;

    void attach(std::weak_ptr<Owner> o) override { owner = std::move(o); }
    void post(std::function<void()> command) override {
        command();
        owner.lock()->push();
    }
    double now() const override { return clock_.monotonic(); }
    void sendFrame(WindowID window, ProcessID, const Rect& frame, const Made& made) override {
        sent.push_back({window, frame, static_cast<bool>(made)});
    }
    void sendLater(WindowID window, Made made) override { sent.push_back({window, {}, static_cast<bool>(made)}); }
    // Read again where it was read last.
    void readAgain(WindowID window) override {
        if (const auto last = lastRead.find(window); last != lastRead.end()) {
            read(window, last->second.first, false, last->second.second);
        }
    }
    bool isLeftButtonHeld() const override { return buttonHeld; }
    bool buttonHeld = false;
    void placeBar(const BarTarget& target, const Rect& groupFrame) override {
        barsPlaced.push_back({target.strip, groupFrame});
    }
    std::vector<Sent> barsPlaced;  // by strip
    std::map<WindowID, std::pair<Rect, bool>> lastRead;  // frame, minimised

    // The platform reads a new frame of `window` (`behind`: from before the
    // server had the writes made to it).
    // The button as the read has it is as it is now.
    void read(WindowID window, const Rect& frame, bool behind = false, bool minimized = false) {
        FollowRequest r;
        r.source = window;
        r.frame = frame;
        r.minimized = minimized;
        r.buttonUp = !buttonHeld;
        r.behindWrites = behind;
        lastRead[window] = {frame, minimized};
        const auto o = owner.lock();
        o->frameRead(r);
        o->push();
    }

private:
    VirtualClock& clock_;
};

constexpr Rect home{100, 100, 700, 500};
constexpr Rect moved{140, 120, 700, 500};
constexpr Rect further{180, 150, 700, 500};

class FrameOwnerScenario : public ::testing::Test {
protected:
    FrameOwnerScenario() {
        FrameOwner::Group group;
        group.active = 1;
        group.state.frame = home;
        group.movers = {{2, 20}, {3, 30}};
        owner->setGroup(id, group);
    }
    std::vector<RecordingPort::Sent> take() { return std::exchange(port->sent, {}); }

    VirtualClock clock;
    std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>(clock);
    std::shared_ptr<FrameOwner> owner = FrameOwner::make(port);
    const Uuid id = Uuid::random();
};

TEST_F(FrameOwnerScenario, EachFrameGoesOutOnceFromOnePlaceAndStaleOnesNot) {
    using Sent = RecordingPort::Sent;
    const auto made = [] {};

    // The active member moves: both members follow, once.
    port->read(1, moved);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, moved, false}, {3, moved, false}}));
    EXPECT_TRUE(owner->standing(1, moved, 0).followed);
    port->read(1, moved);
    EXPECT_TRUE(take().empty()) << "told already";

    // The session adopts that read: its writes went out with the follow.
    owner->write(2, 20, moved, FrameOwner::Basis{1, moved}, made);
    EXPECT_TRUE(take().empty());
    // It adopts an older read after a newer one came: left out.
    port->read(1, further);
    take();
    owner->write(3, 30, moved, FrameOwner::Basis{1, moved}, made);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(owner->standing(1, moved, 0).followed) << "not the latest read";
    // Written elsewhere by the session since (maximised), the member waits
    // for the session's word: a frame the window had before, and had again
    // where nothing here heard of it (a tile), goes out.
    owner->writeMaximized(3, Rect{0, 0, 1600, 1000}, made);
    take();
    owner->write(3, 30, moved, FrameOwner::Basis{1, moved}, made);
    EXPECT_EQ(take(), (std::vector<Sent>{{3, moved, true}}));
    // Any other write goes out, also of a frame told already.
    owner->write(3, 30, further, std::nullopt, made);
    EXPECT_EQ(take(), (std::vector<Sent>{{3, further, true}}));

    // The session writes the active member: what it reports from before the
    // server had the write moves nobody, however late it comes; once it
    // reports the frame, moves are followed again.
    owner->write(1, 10, home, std::nullopt, made);
    EXPECT_EQ(take(), (std::vector<Sent>{{1, home, true}}));
    port->read(1, Rect(further.origin, Size{640, 480}), true);
    clock.advance(5);
    port->read(1, further, true);
    EXPECT_TRUE(take().empty()) << "from before the write";
    // Landed on the group's frame: only the member a follow moved away goes
    // back; the other was last told by the session, which answers for it.
    port->read(1, home);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, home, false}}));
    port->read(1, moved);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, moved, false}, {3, moved, false}}));
    // A write the window manager answers with another frame: that frame is
    // the window's, followed at once; the frame it had before, reported
    // again (as a window manager does when it restacks the window), is no
    // answer.
    owner->write(1, 10, home, std::nullopt, made);
    take();
    port->read(1, moved);
    EXPECT_TRUE(take().empty()) << "no answer";
    port->read(1, further);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, further, false}, {3, further, false}}));

    // A frame told before the last is one the window passes through until
    // it reports the last; then it is a move of its own, however late.
    owner->write(2, 20, home, std::nullopt, made);
    take();
    EXPECT_TRUE(owner->standing(2, further, 0).passing);
    port->read(2, further);
    EXPECT_TRUE(owner->standing(2, further, 0).passing);
    port->read(2, home);
    EXPECT_FALSE(owner->standing(2, further, 0).passing);

    // A first move with the button held waits for the session; once it
    // holds the group the members go behind the window at once, not at
    // its next move, and so again once it drags it (after parking them
    // behind an older frame). Dragged, they are kept behind it.
    port->buttonHeld = true;
    port->read(1, moved);
    EXPECT_TRUE(take().empty()) << "the session's";
    FrameOwner::Group group;
    group.active = 1;
    group.state.frame = further;
    group.state.open = false;
    group.state.held = true;
    group.movers = {{2, 20}, {3, 30}};
    owner->setGroup(id, group);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, moved, false}, {3, moved, false}}));
    owner->write(2, 20, further, std::nullopt, made);
    take();
    group.state.dragged = true;
    owner->setGroup(id, group);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, moved, false}}));
    port->read(1, further);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, further, false}, {3, further, false}}));
    // Released: that read still says held, but the session, which sent a
    // member elsewhere since, has the last word.
    port->buttonHeld = false;
    owner->write(2, 20, home, std::nullopt, made);
    take();
    group.state.dragged = false;
    owner->setGroup(id, group);
    EXPECT_TRUE(take().empty()) << "released";
    group.state = FollowGroupState{};
    group.state.frame = further;
    owner->setGroup(id, group);
    port->read(1, moved);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, moved, false}, {3, moved, false}}));

    // A read that came before the newest write the session asked for (made
    // here yet or not), or before the server had it, is before it, unless
    // it is of the frame written.
    owner->write(4, 40, home, std::nullopt, made);
    port->read(4, further);
    EXPECT_FALSE(owner->standing(4, further, 1).beforeWrites);
    EXPECT_TRUE(owner->standing(4, further, 2).beforeWrites) << "asked, not made here yet";
    owner->write(4, 40, moved, std::nullopt, made);
    const Rect elsewhere(Point{60, 70}, home.size);
    port->read(4, elsewhere, true);
    EXPECT_TRUE(owner->standing(4, elsewhere, 2).beforeWrites) << "before the server had it";
    EXPECT_FALSE(owner->standing(4, moved, 2).beforeWrites) << "the frame written";
    port->read(4, further);
    EXPECT_TRUE(owner->standing(4, further, 2).beforeWrites) << "where it was before, again";
    port->read(4, elsewhere);
    EXPECT_FALSE(owner->standing(4, elsewhere, 2).beforeWrites) << "the answer";
    EXPECT_FALSE(owner->standing(4, home, 2).beforeWrites) << "never read";
    take();
    // Brought back from a minimise: a frame read right after it may be no
    // one's (the window manager's animation) and moves nobody, also before
    // the session has heard of the change; after the quiet period moves
    // are followed again.
    FollowRules rules;
    rules.minimizeQuietPeriod = 0.6;
    owner->setRules(rules);
    port->read(1, further, false, true);
    take();
    port->read(1, Rect{160, 140, 700, 500});
    EXPECT_TRUE(take().empty()) << "quiet after the minimise's undo";
    clock.advance(1);
    const Rect away{200, 180, 700, 500};
    port->read(1, away);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, away, false}, {3, away, false}}));

    // Gone: nothing of the group follows.
    owner->dropGroup(id);
    port->read(1, further);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(owner->told(2), away);
}

TEST_F(FrameOwnerScenario, AWindowThatJoinsIsNotFollowedWhereItWasDroppedBeforeTheSessionsWriteIsHeard) {
    using Sent = RecordingPort::Sent;
    const Rect dropped{600, 400, 500, 300};
    // Window 4 joins and is made the active member; the session writes it
    // the group's frame in the same turn. A read of it where it was
    // dropped comes while the turn is still being told.
    FrameOwner::Group joined;
    joined.active = 4;
    joined.state.frame = home;
    joined.movers = {{1, 10}, {2, 20}, {3, 30}};
    {
        const FrameOwner::Batch turn(*owner);
        owner->setGroup(id, joined);
        port->read(4, dropped);
        owner->write(4, 40, home, std::nullopt, [] {});
    }
    EXPECT_EQ(take(), (std::vector<Sent>{{4, home, true}})) << "no member goes where it was dropped";
    // Its reads from before the server had the write follow nobody either.
    port->read(4, dropped, true);
    EXPECT_TRUE(take().empty());
    port->read(4, home);
    EXPECT_TRUE(take().empty()) << "the members are there";
}

TEST_F(FrameOwnerScenario, ABarGoesWithItsFrameFromHereUntilItIsLetGo) {
    using Sent = RecordingPort::Sent;
    constexpr WindowID frame = 100, strip = 50, backing = 51;
    const BarTarget target{strip, backing, frame, home, 30, 8};
    FramePort::Owner& bars = *owner;  // as the port hands it the bars and the root's children
    // Placed where the frame was reported, by the owner itself: its moves
    // take the bar along, its own moves and a member's read do not.
    bars.rootChildChanged({frame, home});
    EXPECT_TRUE(bars.followBar(&target, target));
    bars.rootChildChanged({frame, moved});
    bars.rootChildChanged({strip, Rect{0, 0, 10, 10}});
    port->read(1, moved);
    EXPECT_EQ(port->barsPlaced, (std::vector<Sent>{{strip, home}, {strip, moved}}));
    EXPECT_EQ(bars.caughtUp(frame, home), moved) << "the frame has only moved on since";
    // A window put directly on the frame has the bar put back on top.
    bars.rootChildChanged({900, std::nullopt, frame});
    EXPECT_EQ(port->barsPlaced.size(), 3u);
    // Placed again for where the frame was a moment ago: it goes where the
    // frame is now, not back there first.
    EXPECT_TRUE(bars.followBar(&target, target));
    EXPECT_EQ(port->barsPlaced.back(), (Sent{strip, moved}));

    // Let go (the overlay manager places it next): no move of an older
    // placement goes out after that.
    EXPECT_FALSE(bars.followBar(&target, std::nullopt));
    bars.rootChildChanged({frame, further});
    EXPECT_EQ(port->barsPlaced.size(), 4u);
}

// The owner follows the groups as the session last told them, and none it
// was told are gone; the session's writes carry the read an adoption
// answers; a read counts as one from before the session's newest write
// only where the session wrote the window, and is looked at again once per
// write.
TEST(FrameOwnerLinkScenario, TellsTheOwnerWhatChangedAndWhatTheSessionWrote) {
    using Sent = RecordingPort::Sent;
    VirtualClock clock;
    const auto port = std::make_shared<RecordingPort>(clock);
    FrameOwnerLink link(port);
    const auto take = [&] { return std::exchange(port->sent, {}); };
    const Uuid id = Uuid::random();
    FrameOwnerLink::View view;
    FrameOwner::Group& group = view.groups[id];
    group.active = 1;
    group.state.frame = home;
    group.movers = {{2, 20}};
    link.tell(view);
    port->read(1, moved);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, moved, false}}));
    view.groups[id].movers.push_back({3, 30});
    link.tell(view);
    port->read(1, further);
    EXPECT_EQ(take(), (std::vector<Sent>{{2, further, false}, {3, further, false}}));

    // An adoption of the read the members went to already sends nothing
    // again; the same write outside one goes out.
    {
        const FrameOwnerLink::Adoption adoption(link, 1, further);
        link.write(2, 20, further, false, [] {});
    }
    EXPECT_TRUE(take().empty());
    link.write(2, 20, further, false, [] {});
    EXPECT_EQ(take(), (std::vector<Sent>{{2, further, true}}));

    link.tell({});
    port->read(1, home);
    EXPECT_TRUE(take().empty()) << "the group is gone";

    // Member 3 was moved by a follow only: its read from before that move
    // awaits no write of the session's.
    port->read(3, moved, true);
    EXPECT_FALSE(link.standing(3, moved).beforeWrites);
    EXPECT_FALSE(link.takeLookAgain(3));
    // Window 4, read, then written by the session.
    port->read(4, home);
    link.write(4, 40, moved, false, [] {});
    EXPECT_TRUE(link.standing(4, home).beforeWrites);
    EXPECT_TRUE(link.takeLookAgain(4));
    EXPECT_FALSE(link.takeLookAgain(4)) << "once per write";
    link.write(4, 40, further, false, [] {});
    EXPECT_TRUE(link.takeLookAgain(4));
    link.forget(4);
    EXPECT_FALSE(link.standing(4, home).beforeWrites);
}

// The session hears the owner's reads on the main thread, after the owner
// has judged them: each window's reads it is behind on as one, with every
// minimise and its undo between; the same frame again (a restack) is no
// change, unless the session asked for the window again.
TEST(FrameOwnerLinkScenario, ReportsWhatTheOwnerReadAsWindowEventsOnTheMainThread) {
    using E = WindowSystemEvent;
    VirtualClock clock;
    const auto port = std::make_shared<RecordingPort>(clock);
    const auto main = std::make_shared<ManualMainExecutor>(clock);
    FrameOwnerLink link(port);
    std::vector<E> heard;
    std::optional<bool> minimizedBefore = false;
    link.listen(main, [&](const FrameOwnerLink::Heard& h) {
        for (E& e : link.events(h, [&](WindowID) { return minimizedBefore; })) heard.push_back(std::move(e));
    });
    const auto take = [&] {
        main->drain();
        return std::exchange(heard, {});
    };
    const auto read = [&](WindowID window, const Rect& frame, bool minimized = false) {
        port->read(window, frame, false, minimized);
    };

    read(1, home);
    EXPECT_TRUE(heard.empty()) << "heard on the main thread only";
    EXPECT_EQ(take(), (std::vector<E>{E::windowFrameChanged(1, home, false)}));
    read(1, home);
    EXPECT_TRUE(take().empty()) << "restacked: nothing changed";

    // A burst the main thread is behind on, with a minimise and its undo.
    read(1, moved);
    read(2, home);
    read(1, moved, true);
    read(1, further);
    EXPECT_EQ(take(), (std::vector<E>{E::windowMinimizedChanged(1, true), E::windowMinimizedChanged(1, false),
                                      E::windowFrameChanged(1, further, false),
                                      E::windowFrameChanged(2, home, false)}));
    // Minimised where it stands: no frame change.
    read(2, home, true);
    EXPECT_EQ(take(), (std::vector<E>{E::windowMinimizedChanged(2, true)}));

    link.reportAgain(1);
    EXPECT_EQ(take(), (std::vector<E>{E::windowFrameChanged(1, further, false)})) << "asked again";
    // A window first heard of is minimised as the session held it.
    minimizedBefore = true;
    read(3, home);
    EXPECT_EQ(take(), (std::vector<E>{E::windowMinimizedChanged(3, false), E::windowFrameChanged(3, home, false)}));
    minimizedBefore.reset();
    read(4, home, true);
    EXPECT_EQ(take(), (std::vector<E>{E::windowFrameChanged(4, home, false)})) << "not the session's to know";
}

}  // namespace
}  // namespace tessaly
