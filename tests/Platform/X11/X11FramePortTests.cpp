// A group's members are moved by the frame owner on the event reader the
// moment it reads the active member's new frame: before any subscriber (the
// bar's follower among them) hears of the change, without waiting for a
// reply (not even for the value of an active-window change read just
// before), only where memory knows all a move needs, and a burst of moves
// ends with every member where the active one stopped; the server takes the
// moves before ordinary clients' requests.
#include <signal.h>
#include <xcb/sync.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>

#include "Platform/ThreadQueueFactory.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11EventLog.h"
#include "Platform/X11/X11FramePort.h"
#include "TessalySession/FrameOwner.h"

namespace tessaly::test {
namespace {

class X11FramePortTest : public X11BackendTest {
protected:
    void TearDown() override {
        owner.reset();
        if (port) port->setSentObserver(nullptr);
        port.reset();
        subscription.cancel();
        X11RoundTrips::setCounting(false);
        X11BackendTest::TearDown();
    }

    std::optional<X11WindowInfo> fromServer(xcb_window_t w) { return X11Windows(desktop->connection()).read(w); }

    // Once read and written, memory holds them (the reader watches them).
    void makeKnownForMoves(const std::vector<X11Desktop::Client>& clients) {
        subscription = backend->subscribe(log.handler());
        const auto& windows = backend->windows();
        for (const auto& client : clients) {
            const auto info = windows.read(client.window);
            ASSERT_TRUE(info);
            ASSERT_TRUE(windows.setPosition(client.window, info->frame.origin, client.pid));
            ASSERT_TRUE(desktop->waitUntil([&] { return knownForMoves(client.window); }));
        }
    }

    // An owner on the reader's thread following one group of `active` and
    // `members`, committed at the active member's frame now, at rest;
    // `sent` hears of each move sent at once.
    void follow(const X11Desktop::Client& active, const std::vector<FrameOwner::Member>& members,
                std::function<void(WindowID, const Rect&)> sent = {}) {
        writes = queues.makeSerialQueue("frames");
        port = X11FramePort::make(backend, std::make_shared<SystemClock>(), writes);
        port->setSentObserver(std::move(sent));
        owner = FrameOwner::make(port);
        FrameOwner::Group group;
        group.active = active.window;
        group.state.frame = fromServer(active.window)->frame;
        group.movers = members;
        owner->setGroup(Uuid::random(), group);
        std::atomic<bool> told{false};
        port->post([&told] { told = true; });
        ASSERT_TRUE(desktop->waitUntil([&] { return told.load(); }));
    }

    // Memory knows the window and all a move of it needs.
    bool knownForMoves(xcb_window_t w) {
        const auto known = backend->windows().cache()->lookup(w);
        return known.known && known.pid && known.moveResize && known.extents && known.size && known.maximized;
    }

    X11EventLog log;
    Subscription subscription;
    ThreadQueueFactory queues;
    std::shared_ptr<DispatchQueue> writes;  // where the writes that wait for their turn are made
    std::shared_ptr<X11FramePort> port;
    std::shared_ptr<FrameOwner> owner;
};

TEST_F(X11FramePortTest, MembersMoveOnTheReadersThreadBeforeSubscribersWithoutWaitingForAReply) {
    const auto active = desktop->launchXlogo("200x140+60+60");
    const auto member = desktop->launchXlogo("200x140+400+60");
    const auto other = desktop->launchXlogo("200x140+700+60");
    ASSERT_TRUE(active && member && other);
    const auto& windows = backend->windows();
    ASSERT_NO_FATAL_FAILURE(makeKnownForMoves({*active, *member, *other}));

    // The reader's thread: how many moves had left when a subscriber first
    // heard of the active member's move, and the replies it had waited for
    // by the event it handled last and by each move it sent.
    X11RoundTrips::setCounting(true);
    std::atomic<int> sent{0};
    std::atomic<int> sentWhenHeard{-1};
    std::atomic<std::uint64_t> tripsByLastEvent{0};
    std::atomic<std::uint64_t> tripsAtLastMove{0};
    std::atomic<bool> activeChangeHeard{false};
    const Rect target(Point{180, 220}, windows.read(active->window)->frame.size);
    // The second is no window of that process: memory refuses it.
    ASSERT_NO_FATAL_FAILURE(follow(*active, {{member->window, member->pid}, {other->window, member->pid}},
                                   [&](WindowID, const Rect&) {
                                       tripsAtLastMove = X11RoundTrips::countOnThisThread();
                                       ++sent;
                                   }));
    Subscription heard = backend->subscribe([&](const X11Event& event) {
        tripsByLastEvent = X11RoundTrips::countOnThisThread();
        if (event.kind == X11Event::Kind::activeWindowChanged && event.window == other->window) activeChangeHeard = true;
        if (event.kind != X11Event::Kind::frameChanged || event.window != active->window || sentWhenHeard >= 0) return;
        sentWhenHeard = sent.load();
    });

    ASSERT_TRUE(windows.setPosition(active->window, target.origin, active->pid));
    ASSERT_TRUE(desktop->waitUntil([&] { return sentWhenHeard >= 0; }));
    EXPECT_EQ(sentWhenHeard, 1) << "the member's move left before any subscriber heard of the change";
    EXPECT_TRUE(desktop->waitUntil([&] { return fromServer(member->window)->frame == target; }));
    EXPECT_EQ(fromServer(other->window)->frame.origin, Point(700, 60)) << "memory knew it as another's";

    // The active window changes and the active member is moved right behind
    // that (the change is made on the connection the move leaves on, so the
    // reader reads it first): the member's move leaves without the reader
    // waiting for the server, not for the new active window either (it is
    // told of it once the value has come, in its turn).
    desktop->waitUntil([] { return false; }, std::chrono::milliseconds(200));  // the reader at rest
    const std::uint64_t tripsBefore = tripsByLastEvent;
    const int sentBefore = sent;
    const Rect moved(Point{240, 260}, target.size);
    const X11Connection& requests = backend->connection();
    xcb_change_property(requests.get(), XCB_PROP_MODE_REPLACE, requests.root(), requests.atoms().NET_ACTIVE_WINDOW,
                        XCB_ATOM_WINDOW, 32, 1, &other->window);
    ASSERT_TRUE(windows.setPosition(active->window, moved.origin, active->pid));
    ASSERT_TRUE(desktop->waitUntil([&] { return sent > sentBefore && activeChangeHeard; }));
    EXPECT_EQ(tripsAtLastMove - tripsBefore, 0u) << "the reader waited for the server on the way to the move";
    EXPECT_TRUE(desktop->waitUntil([&] { return windows.activeWindow() == other->window; }))
        << "the active window as the reader was told of it";
    EXPECT_TRUE(desktop->waitUntil([&] { return fromServer(member->window)->frame == moved; }));

    // A burst: every member ends where the active one stopped.
    Rect last = target;
    for (int i = 1; i <= 200; ++i) {
        last = Rect(Point{180.0 + i % 40, 220.0 + i % 25}, target.size);
        windows.setPosition(active->window, last.origin, active->pid);
    }
    EXPECT_TRUE(desktop->waitUntil([&] {
        return fromServer(active->window)->frame == last && fromServer(member->window)->frame == last;
    }));

    // The server takes the connection the moves leave on before ordinary
    // clients that wait with it.
    const auto priorityOf = [](const X11Connection& x) {
        const auto reply = xcbReply(x.get(), xcb_sync_get_priority_reply, xcb_sync_get_priority(x.get(), XCB_NONE));
        return reply ? reply->priority : -1;
    };
    const auto ordinary = X11Connection::open(desktop->display());
    ASSERT_TRUE(ordinary);
    EXPECT_GT(priorityOf(backend->connection()), priorityOf(*ordinary));
}

// A write of the session's that waits for its turn (a maximise) holds the
// follow of its window back while the window reports what it did before
// the server had the write, however long that takes; once the write is
// made and the server has it, the window's moves are followed again.
TEST_F(X11FramePortTest, AWindowIsNotFollowedOnWhatItDidBeforeTheServerHadAWriteToIt) {
    const auto active = desktop->launchXlogo("200x140+60+60");
    const auto member = desktop->launchXlogo("200x140+400+60");
    ASSERT_TRUE(active && member);
    const auto& windows = backend->windows();
    ASSERT_NO_FATAL_FAILURE(makeKnownForMoves({*active, *member}));
    ASSERT_NO_FATAL_FAILURE(follow(*active, {{member->window, member->pid}}));
    const Size size = windows.read(active->window)->frame.size;
    const Rect start = fromServer(member->window)->frame;

    std::promise<void> release;
    writes->async([held = release.get_future().share()] { held.wait(); });
    std::atomic<bool> made{false};
    owner->writeMaximized(active->window, Rect(Point{0, 0}, size), [&made] { made = true; });
    desktop->waitUntil([] { return false; }, std::chrono::milliseconds(1100));  // longer than any time window
    const Rect early(Point{300, 320}, size);
    ASSERT_TRUE(windows.setPosition(active->window, early.origin, active->pid));
    ASSERT_TRUE(desktop->waitUntil([&] { return fromServer(active->window)->frame == early; }));
    ASSERT_TRUE(backend->catchUp(kX11Patience));
    desktop->waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(fromServer(member->window)->frame, start) << "followed before the server had the write";
    EXPECT_FALSE(made.load());

    release.set_value();
    ASSERT_TRUE(desktop->waitUntil([&] { return made.load(); }));
    const Rect later(Point{340, 260}, size);
    ASSERT_TRUE(windows.setPosition(active->window, later.origin, active->pid));
    EXPECT_TRUE(desktop->waitUntil([&] { return fromServer(member->window)->frame == later; }))
        << "not followed once the server had the write";
}

// A header-bar window that puts its shadow margins back (GTK does after a
// restore) shows elsewhere without being configured: the owner reads where
// it shows now, and its members go there.
TEST_F(X11FramePortTest, AWindowThatShowsElsewhereByItsNewMarginsIsReadAnew) {
    const auto active = desktop->launchXlogo("200x140+60+60");
    const auto member = desktop->launchXlogo("200x140+400+60");
    ASSERT_TRUE(active && member);
    ASSERT_NO_FATAL_FAILURE(makeKnownForMoves({*active, *member}));
    ASSERT_NO_FATAL_FAILURE(follow(*active, {{member->window, member->pid}}));
    const Rect before = backend->windows().read(active->window)->frame;

    const std::uint32_t margins[] = {20, 20, 10, 30};  // left, right, top, bottom
    const X11Connection& x = backend->connection();
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, active->window, x.atoms().GTK_FRAME_EXTENTS,
                        XCB_ATOM_CARDINAL, 32, 4, margins);
    x.flush();
    const Rect shown(before.minX() + 20, before.minY() + 10, before.width() - 40, before.height() - 40);
    EXPECT_TRUE(desktop->waitUntil([&] { return owner->reported(active->window) == shown; }))
        << "the owner still judges by the frame before the margins";
    EXPECT_TRUE(desktop->waitUntil([&] { return fromServer(member->window)->frame == shown; }));
}

// i3 keeps a tiled member where it tiles it: every move sent to it is
// refused. The active member floats and is moved again and again; each of
// its changes sends the member one move and no more (no retry from the
// reader), and a later change is followed as before.
class X11FramePortOnI3Test : public X11FramePortTest {
protected:
    X11Desktop::Options desktopOptions() const override {
        X11Desktop::Options o;
        o.manager = X11WindowManager::i3;
        return o;
    }
};

TEST_F(X11FramePortOnI3Test, ARefusedMoveIsSentOncePerChangeOfTheActiveMember) {
    const auto active = desktop->launchXlogo("200x140+60+60");
    const auto member = desktop->launchXlogo("200x140+400+60");
    ASSERT_TRUE(active && member);
    ASSERT_TRUE(desktop->floatOnTilingManager(active->window));
    const auto& windows = backend->windows();
    ASSERT_NO_FATAL_FAILURE(makeKnownForMoves({*active, *member}));
    const Rect tiled = fromServer(member->window)->frame;
    std::mutex mutex;
    std::vector<Point> sent;  // the frames' top-left corners
    ASSERT_NO_FATAL_FAILURE(follow(*active, {{member->window, member->pid}}, [&](WindowID, const Rect& frame) {
        std::lock_guard lock(mutex);
        sent.push_back(frame.origin);
    }));

    std::vector<Point> places;
    for (int i = 0; i < 5; ++i) {
        const Point at{120.0 + 40 * i, 90.0 + 10 * i};
        places.push_back(at);
        ASSERT_TRUE(windows.setPosition(active->window, at, active->pid));
        ASSERT_TRUE(desktop->waitUntil([&] {
            std::lock_guard lock(mutex);
            return fromServer(active->window)->frame.origin == at &&
                   std::find(sent.begin(), sent.end(), at) != sent.end();
        })) << "the change to " << at << " was not followed";
    }
    desktop->waitUntil([] { return false; }, std::chrono::milliseconds(300));
    std::lock_guard lock(mutex);
    EXPECT_EQ(sent, places) << "one move per change of the active member, in order";
    EXPECT_EQ(fromServer(member->window)->frame, tiled) << "i3 let a tiled window move";
}

// The server goes away in the middle of a burst: the reader stops, no move
// is sent once the loss is known, and nothing waits for a server that is gone.
TEST_F(X11FramePortTest, AServerThatGoesAwayMidBurstEndsTheFollow) {
    const auto active = desktop->launchXlogo("200x140+60+60");
    const auto member = desktop->launchXlogo("200x140+400+60");
    ASSERT_TRUE(active && member);
    const auto& windows = backend->windows();
    ASSERT_NO_FATAL_FAILURE(makeKnownForMoves({*active, *member}));
    std::atomic<bool> lost{false};
    std::atomic<int> sent{0};
    std::atomic<int> sentAfterLoss{0};
    ASSERT_NO_FATAL_FAILURE(follow(*active, {{member->window, member->pid}}, [&](WindowID, const Rect&) {
        const bool known = lost.load();
        ++sent;
        if (known) ++sentAfterLoss;
    }));
    ASSERT_TRUE(backend->setConnectionLostHandler([&] { lost = true; }));

    const Size size = windows.read(active->window)->frame.size;
    for (int i = 1; i <= 1000; ++i) {
        windows.setPosition(active->window, Point{100.0 + i % 50, 100.0 + i % 30}, active->pid);
        if (i == 400) {
            ASSERT_TRUE(desktop->waitUntil([&] { return sent > 0; })) << "the burst was followed";
            kill(desktop->serverPid(), SIGKILL);
        }
    }
    ASSERT_TRUE(X11Desktop::waitForExit(desktop->serverPid(), kX11Patience));
    ASSERT_TRUE(desktop->waitUntil([&] { return lost.load(); }, kX11Patience)) << "the reader told of the loss";
    EXPECT_EQ(sentAfterLoss, 0) << "no move once the server is known gone";
    EXPECT_FALSE(windows.sendFrameIfKnown(member->window, Rect(Point{10, 10}, size), member->pid));
    EXPECT_FALSE(windows.setPosition(active->window, Point{10, 10}, active->pid));
}

}  // namespace
}  // namespace tessaly::test
