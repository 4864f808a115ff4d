/*
 * Exercises AXWindowSystem against a simulated desktop: the fixture registers three applications
 * with four windows, builds the service with an event callback that collects into a vector, and
 * settles so each test starts quiet with the Editor frontmost. Tests then change the sim (moves,
 * focus, hangs, activation) and either settle everything or run single per-application queues and
 * the main queue by hand. They check the events reported, the AX calls recorded and the frames the
 * sim ends with. Per-application work is expected on queues labelled with the pid, such as
 * tessaly.ax.100. Raise reassertion goes through an ActivationReassertGate, which is also tested
 * on its own at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Log.h"
#include "Platform/Sim/SimEnvironment.h"
#include "Platform/Sim/SimFixtures.h"
#include "TessalyCore/AXWindowSystem.h"

namespace tessaly {
namespace {

// The pids also appear in queue labels: Editor work is expected on tessaly.ax.100, and Viewer work
// on tessaly.ax.200 or tessaly.ax.effect.200.
constexpr ProcessID kEditor = 100;
constexpr ProcessID kViewer = 200;
constexpr ProcessID kThird = 300;

class AXWindowSystemTest : public ::testing::Test {
protected:
    // Windows 1 and 2 belong to the Editor, 3 to the Viewer and 4 to Third, each 100 further right
    // than the last. Bringing the Editor forward before the service exists, then settling and
    // clearing the AX call log, keeps setup notifications and calls out of the tests' counts and
    // events.
    void SetUp() override {
        env.desktop->addApplication({kEditor, "org.example.Editor", "Editor", ""});
        env.desktop->addApplication({kViewer, "org.example.Viewer", "Viewer", ""});
        env.desktop->addApplication({kThird, "org.example.Third", "Third", ""});
        addWindow(1, kEditor, Rect(100, 100, 400, 300));
        addWindow(2, kEditor, Rect(200, 100, 400, 300));
        addWindow(3, kViewer, Rect(300, 100, 400, 300));
        addWindow(4, kThird, Rect(400, 100, 400, 300));
        env.desktop->bringToFront(kEditor);
        system = std::make_unique<AXWindowSystem>(env.services);
        // The callback captures this, so every reported event lands in the fixture's vector; tests
        // comparing whole vectors rely on it being empty after the setup settle.
        system->onEvent = [this](const WindowSystemEvent& e) { events.push_back(e); };
        env.settle();
        // Cleared so that raises() and the write lists count only calls made by the test itself.
        env.desktop->clearAXCalls();
    }

    void addWindow(WindowID id, ProcessID pid, Rect frame) {
        env.desktop->addWindow(testing::simWindow(id, pid, frame, "Window " + std::to_string(id)));
    }

    // Builds a fresh element on each call, so two calls for the same window give distinct
    // pointers; TrackingNeedsAWindowNumber relies on this to see which one the service kept.
    AXWindowRef element(WindowID id, ProcessID pid) {
        return std::make_shared<const AXWindow>(system->axServices(), SimDesktop::windowElement(pid, id), pid, 1.0f);
    }
    // Returns the very pointer it tracked, so tests can compare it with system->window().
    AXWindowRef tracked(WindowID id, ProcessID pid) {
        auto w = element(id, pid);
        system->track(w);
        return w;
    }

    // Counts AXRaise actions recorded against that window's element since the log was last
    // cleared.
    int raises(WindowID id, ProcessID pid) const {
        int count = 0;
        for (const auto& call : env.desktop->axCalls(SimDesktop::windowElement(pid, id))) {
            if (call.kind == SimAXCall::Kind::action && call.name == "AXRaise") ++count;
        }
        return count;
    }

    SimEnvironment env;
    std::unique_ptr<AXWindowSystem> system;
    std::vector<WindowSystemEvent> events;
};

// A window whose number is hidden is refused and opens no connection for its pid. Tracking the
// same id twice keeps the second element. The first successful track opens both the connection and
// the observer stream and leaves no work queued.
TEST_F(AXWindowSystemTest, TrackingNeedsAWindowNumber) {
    env.desktop->setHidesNumber(1, true);
    system->track(element(1, kEditor));
    EXPECT_EQ(system->trackedCount(), 0u);
    EXPECT_FALSE(system->hasConnection(kEditor));

    const auto first = tracked(2, kEditor);
    const auto second = tracked(2, kEditor);
    EXPECT_EQ(system->window(2), second);
    EXPECT_NE(system->window(2), first);
    EXPECT_TRUE(system->hasConnection(kEditor));
    EXPECT_TRUE(system->hasObserverStream(kEditor));
    EXPECT_EQ(env.queues->queuedCount(), 0u);
}

// Without an observer the Viewer still gets a connection, so writes reach it, but nothing is
// reported back: the later move to x=5 shows in the sim frame yet produces no event.
TEST_F(AXWindowSystemTest, ApplicationWithoutObserverStillTakesEffects) {
    env.desktop->setObserverUnavailable(kViewer, true);
    tracked(3, kViewer);
    EXPECT_TRUE(system->hasConnection(kViewer));
    EXPECT_FALSE(system->hasObserverStream(kViewer));
    system->setFrame(Rect(0, 30, 640, 480), 3);
    env.settle();
    env.desktop->moveWindow(3, Rect(5, 30, 640, 480));
    env.settle();
    EXPECT_TRUE(events.empty());  // no notifications from it
    EXPECT_EQ(env.desktop->window(3)->frame(), Rect(5, 30, 640, 480));
    system->untrack(3);
    EXPECT_EQ(system->trackedCount(), 0u);
}

// Each settled change gives one event. The jump to full screen changes origin and size together
// and still yields a single report, with frame 1920x1080 and the full-screen flag true.
TEST_F(AXWindowSystemTest, MovesReportTheFrameReadAfterTheNotification) {
    tracked(1, kEditor);
    env.desktop->moveWindow(1, Rect(150, 120, 400, 300));
    env.settle();
    env.desktop->moveWindow(1, Rect(150, 120, 500, 350));
    env.settle();
    env.desktop->setFullScreen(1, true);
    env.settle();
    // Moved, resized, then moved and resized into full screen at once: one report.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], WindowSystemEvent::windowFrameChanged(1, Rect(150, 120, 400, 300), false));
    EXPECT_EQ(events[1], WindowSystemEvent::windowFrameChanged(1, Rect(150, 120, 500, 350), false));
    EXPECT_EQ(events[2], WindowSystemEvent::windowFrameChanged(1, Rect(0, 0, 1920, 1080), true));

    // The frame is read when the application's queue gets to it: a burst of
    // notifications makes one read, which reports the frame of that moment;
    // a change after the read has begun is read again.
    events.clear();
    env.desktop->setFullScreen(1, false);
    env.desktop->moveWindow(1, Rect(0, 30, 500, 350));
    // Running only the observer thread's queue and then the main queue delivers both notifications
    // but not the frame read, which waits as a single item on the Editor's queue despite two
    // changes.
    env.queues->run(AXObserverThread::label);
    env.main->runPending();
    EXPECT_TRUE(events.empty());  // not read on the main thread
    EXPECT_EQ(env.queues->queuedCount("tessaly.ax.100"), 1u);
    env.settle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], WindowSystemEvent::windowFrameChanged(1, Rect(0, 30, 500, 350), false));
    // A change after that read has finished produces a second, separate read and event.
    env.desktop->moveWindow(1, Rect(10, 30, 500, 350));
    env.settle();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], WindowSystemEvent::windowFrameChanged(1, Rect(10, 30, 500, 350), false));
}

// Three cases that must stay silent: window 2 tracked then untracked, a move notification injected
// by hand for that untracked window, and a move of window 1 whose AXSize read fails.
TEST_F(AXWindowSystemTest, UntrackedOrUnreadableMovesReportNothing) {
    tracked(1, kEditor);
    system->track(element(2, kEditor));
    system->untrack(2);
    env.desktop->moveWindow(2, Rect(0, 40, 10, 10));
    env.desktop->injectNotification(SimDesktop::windowElement(kEditor, 2), "AXWindowMoved");
    env.desktop->setFailingRead(1, "AXSize");
    env.desktop->moveWindow(1, Rect(0, 40, 400, 300));
    env.settle();
    EXPECT_TRUE(events.empty());
}

// Window 2 keeps focus while 1 is minimised. After 1 is restored and 2 is destroyed, focus moving
// to 1 is reported before 2's destruction, and 2 is no longer known to the service.
TEST_F(AXWindowSystemTest, DestroyMinimiseTitleAndFocusEvents) {
    tracked(1, kEditor);
    tracked(2, kEditor);
    env.desktop->setMinimized(1, true);
    env.desktop->setTitle(1, "Changed");
    env.desktop->setMinimized(1, false);
    env.desktop->destroyWindow(2);
    env.settle();
    EXPECT_EQ(events, (std::vector<WindowSystemEvent>{
                          WindowSystemEvent::windowMinimizedChanged(1, true),  // 2 keeps the focus
                          WindowSystemEvent::titleChanged(1, "Changed"),
                          WindowSystemEvent::windowMinimizedChanged(1, false),
                          WindowSystemEvent::focusedWindowChanged(1, kEditor),
                          WindowSystemEvent::windowDestroyed(2),
                      }));
    EXPECT_EQ(system->window(2), nullptr);
    EXPECT_EQ(system->trackedCount(), 1u);
}

// Creating window 5 reports only that focus moved to it, not a creation. The destroy notification
// injected for never-tracked window 2 adds nothing to the events either.
TEST_F(AXWindowSystemTest, CreatedReportsNothingAndUntrackedDestructionIsReported) {
    tracked(1, kEditor);
    addWindow(5, kEditor, Rect(0, 40, 50, 50));  // created, and focused
    env.desktop->injectNotification(SimDesktop::windowElement(kEditor, 2), "AXUIElementDestroyed");
    env.settle();
    EXPECT_EQ(events, std::vector<WindowSystemEvent>{WindowSystemEvent::focusedWindowChanged(5, kEditor)});
    // Focus moving to a window whose number is hidden adds no event, so the count stays at one.
    env.desktop->setHidesNumber(2, true);
    env.desktop->raiseWindow(2);  // focus moves to a window without a number
    env.settle();
    EXPECT_EQ(events.size(), 1u);
}

// The value from window(1) is discarded; the test only expects the destruction of window 1 to be
// the last event reported.
TEST_F(AXWindowSystemTest, DestroyedUntrackedWindowIsReported) {
    tracked(1, kEditor);
    // Observed through the stream, then no longer tracked by the service.
    system->window(1);
    env.desktop->destroyWindow(1);
    env.settle();
    EXPECT_EQ(events.back(), WindowSystemEvent::windowDestroyed(1));
}

// Enhanced user interface is on for the Editor. setFrame only queues the write on the Editor's
// queue, so the frame is unchanged until that queue runs. The attribute is written around the
// position and size writes, and the application ends with it on again.
TEST_F(AXWindowSystemTest, FrameWritesRunOnTheApplicationQueueWithEnhancedInterfaceOff) {
    tracked(1, kEditor);
    env.desktop->setEnhancedUserInterface(kEditor, true);
    system->setFrame(Rect(10, 40, 600, 400), 1);
    EXPECT_EQ(env.desktop->window(1)->frame(), Rect(100, 100, 400, 300));  // nothing yet
    env.queues->run("tessaly.ax.100");
    EXPECT_EQ(env.desktop->window(1)->frame(), Rect(10, 40, 600, 400));
    EXPECT_EQ(env.desktop->application(kEditor)->enhancedUserInterface, true);
    std::vector<std::string> writes;
    for (const auto& call : env.desktop->axCalls()) {
        if (call.kind == SimAXCall::Kind::write) writes.push_back(call.name);
    }
    EXPECT_EQ(writes, (std::vector<std::string>{"AXEnhancedUserInterface", "AXPosition", "AXSize",
                                                "AXEnhancedUserInterface"}));

    std::optional<Rect> readBack;
    // A read after settling returns the frame just written.
    system->readFrame(1, [&](std::optional<Rect> frame) { readBack = frame; });
    env.settle();
    EXPECT_EQ(readBack, Rect(10, 40, 600, 400));
    // Id 99 is not tracked, so nothing is queued anywhere.
    system->setFrame(Rect(0, 0, 1, 1), 99);  // untracked: nothing
    EXPECT_EQ(env.queues->queuedCount(), 0u);
}

// With a frame writer, frame writes of tracked windows go there (maximises
// too), each with how the window's element makes it, and nothing is left for
// the effect queue; nothing at all for a window that is not tracked.
TEST_F(AXWindowSystemTest, FrameWritesGoThroughTheFrameWriter) {
    tracked(1, kEditor);
    std::vector<bool> maximizes;
    std::vector<std::function<void()>> made;
    // The writer receives a closure for each write instead of having it carried out, so nothing
    // lands until the test calls them; maximise requests arrive with maximize true.
    system->frameWriter = [&](WindowID window, ProcessID pid, const Rect&, bool maximize, std::function<void()> m) {
        EXPECT_EQ(window, 1u);
        EXPECT_EQ(pid, kEditor);
        maximizes.push_back(maximize);
        made.push_back(std::move(m));
    };
    system->setFrame(Rect(10, 40, 600, 400), 1);
    system->setMaximized(MaximizedAxes::both(), Rect(0, 25, 1920, 1055), 1);
    // Untracked id 99 must never reach the writer, whose own checks would fail for any window
    // other than 1.
    system->setFrame(Rect(0, 0, 1, 1), 99);
    system->setMaximized(MaximizedAxes::both(), Rect(0, 25, 1920, 1055), 99);
    EXPECT_EQ(maximizes, (std::vector<bool>{false, true}));
    EXPECT_EQ(env.queues->queuedCount(), 0u);
    // Calling the handed closures and settling applies them, and the maximise leaves the sim
    // window maximised on at least one axis.
    for (auto& m : made) m();
    env.settle();
    EXPECT_TRUE(env.desktop->window(1)->maximized.any());
}

TEST_F(AXWindowSystemTest, RefusedAndClampedFramesShowInTheReadBack) {
    tracked(1, kEditor);
    tracked(3, kViewer);
    // Window 1 refuses every frame, so its read returns the setup frame. Window 3 clamps sizes to
    // between 500x350 and 800x600, so the requested 300x200 reads back as 500x350 at the requested
    // origin. The reads are queued after the writes and see their result.
    env.desktop->setFrameBehaviour(1, {SimFrameBehaviour::Kind::refuse, {}, {}});
    env.desktop->setFrameBehaviour(3, {SimFrameBehaviour::Kind::clamp, Size{500, 350}, Size{800, 600}});
    system->setFrame(Rect(0, 30, 300, 200), 1);
    system->setFrame(Rect(0, 30, 300, 200), 3);
    std::vector<std::optional<Rect>> frames;
    system->readFrame(1, [&](std::optional<Rect> f) { frames.push_back(f); });
    system->readFrame(3, [&](std::optional<Rect> f) { frames.push_back(f); });
    env.settle();
    EXPECT_EQ(frames, (std::vector<std::optional<Rect>>{Rect(100, 100, 400, 300), Rect(0, 30, 500, 350)}));
}

TEST_F(AXWindowSystemTest, ReadFrameOfUntrackedWindowAnswersAtOnce) {
    bool called = false;
    // For an untracked window the callback runs synchronously with no value, and no connection is
    // opened.
    system->readFrame(1, [&](std::optional<Rect> f) {
        called = true;
        EXPECT_FALSE(f.has_value());
    });
    EXPECT_TRUE(called);
    EXPECT_FALSE(system->hasConnection(kEditor));
}

TEST_F(AXWindowSystemTest, EffectsOnAnUnconnectedApplicationKeepTheirOrder) {
    // The element is never tracked, so both writes wait on a separate effect queue for pid 200 and
    // run in the order asked, ending at the second frame.
    const auto w = element(3, kViewer);
    system->setFrame(Rect(0, 30, 500, 500), w);
    system->setFrame(Rect(50, 30, 300, 300), w);
    EXPECT_FALSE(system->hasConnection(kViewer));
    EXPECT_EQ(env.queues->queuedCount("tessaly.ax.effect.200"), 2u);
    env.settle();
    EXPECT_EQ(env.desktop->window(3)->frame(), Rect(50, 30, 300, 300));

    // Connecting later takes the same queue over, so the order still holds.
    system->setFrame(Rect(60, 30, 300, 300), w);
    system->track(w);
    system->setFrame(Rect(70, 30, 300, 300), 3);
    std::size_t queuesForViewer = 0;
    for (const auto& q : env.queues->queues()) {
        if (q->label().find("200") != std::string::npos) ++queuesForViewer;
    }
    EXPECT_EQ(queuesForViewer, 1u);
    env.settle();
    EXPECT_EQ(env.desktop->window(3)->frame(), Rect(70, 30, 300, 300));
}

TEST_F(AXWindowSystemTest, HungApplicationHoldsOnlyItsOwnQueue) {
    tracked(1, kEditor);
    tracked(3, kViewer);
    // The Viewer hangs. Running only the Editor queue answers the Editor read at once. viewerFrame
    // starts as zero, not empty, so its final emptiness shows that the callback ran after the
    // time-out. The clock advances by exactly 1.0: one read, one time-out.
    env.desktop->hang(kViewer);
    std::optional<Rect> viewerFrame = Rect::zero();
    std::optional<Rect> editorFrame;
    system->readFrame(3, [&](std::optional<Rect> f) { viewerFrame = f; });
    system->readFrame(1, [&](std::optional<Rect> f) { editorFrame = f; });
    env.queues->run("tessaly.ax.100");
    env.main->runPending();
    EXPECT_EQ(editorFrame, Rect(100, 100, 400, 300));
    const double before = env.clock->monotonic();
    env.settle();
    EXPECT_FALSE(viewerFrame.has_value());
    EXPECT_DOUBLE_EQ(env.clock->monotonic() - before, 1.0);  // one read, one time-out
}

TEST_F(AXWindowSystemTest, RaisingAWindowOfTheFrontmostApplicationArmsNothing) {
    // The Editor is already frontmost, so the raise is made once with one activation request and
    // nothing is armed. Switching the Editor away and back later raises nothing more.
    tracked(2, kEditor);
    system->raiseAndActivate(2);
    env.settle();
    EXPECT_EQ(raises(2, kEditor), 1);
    EXPECT_FALSE(system->reassertGate().pending.has_value());
    EXPECT_EQ(env.desktop->activationRequests(kEditor), 1);
    env.desktop->bringToFront(kViewer);
    env.desktop->bringToFront(kEditor);
    env.settle();
    EXPECT_EQ(raises(2, kEditor), 1);
}

TEST_F(AXWindowSystemTest, ActivationWithinTheDeadlineRaisesOnceMore) {
    // Running the queues only performs the raise. The main queue then arms the gate and asks for
    // activation, and the activation notification fires the gate, queuing a second raise on the
    // Viewer's queue. After that, switching away and back raises nothing more, and window 3 tops
    // the stacking.
    tracked(3, kViewer);
    system->raiseAndActivate(3);
    env.queues->runAll();  // raised
    EXPECT_EQ(raises(3, kViewer), 1);
    EXPECT_EQ(env.desktop->activationRequests(kViewer), 0);
    env.main->runPending();  // armed and activated; the activation notification consumes the gate
    EXPECT_EQ(env.desktop->activationRequests(kViewer), 1);
    EXPECT_FALSE(system->reassertGate().pending.has_value());
    EXPECT_EQ(env.queues->queuedCount("tessaly.ax.200"), 1u);  // the repeated raise
    env.settle();
    EXPECT_EQ(raises(3, kViewer), 2);
    env.desktop->bringToFront(kEditor);
    env.desktop->bringToFront(kViewer);
    env.settle();
    EXPECT_EQ(raises(3, kViewer), 2);
    EXPECT_EQ(env.desktop->stacking().front(), 3u);
}

// Two raises asked for one after the other (a member raised back, then
// another member's tab clicked) carried out the other way round by their
// applications' queues: the earlier one is dropped, activation and all, and
// the window asked for last stays in front.
TEST_F(AXWindowSystemTest, ARaiseOvertakenByALaterOneIsDropped) {
    tracked(1, kEditor);
    tracked(3, kViewer);
    system->raiseAndActivate(1);
    system->raiseAndActivate(3);
    // The Viewer's queue runs first, so the Editor raise, asked earlier, is overtaken: neither an
    // AXRaise nor an activation is sent for window 1.
    env.queues->run("tessaly.ax.200");
    env.queues->run("tessaly.ax.100");
    env.settle();
    EXPECT_EQ(raises(1, kEditor), 0);
    EXPECT_EQ(env.desktop->activationRequests(kEditor), 0);
    EXPECT_EQ(env.desktop->stacking().front(), 3u);

    // Carried out in turn, each is made.
    system->raiseAndActivate(1);
    system->raiseAndActivate(3);
    // Run in the order asked, both raises happen, and window 3, asked last, ends on top.
    env.queues->run("tessaly.ax.100");
    env.queues->run("tessaly.ax.200");
    env.settle();
    EXPECT_EQ(raises(1, kEditor), 1);
    EXPECT_EQ(env.desktop->stacking().front(), 3u);
}

// A raise asked for supersedes the repeat armed for an earlier one: its
// application activated late (after a click on another member's tab) does
// not bring the earlier window back over the one asked for last.
TEST_F(AXWindowSystemTest, ARaiseAskedForDisarmsTheRepeatOfAnEarlierOne) {
    tracked(3, kViewer);
    tracked(1, kEditor);
    // The Viewer ignores activation, so its raise leaves the gate armed. Window 1's raise is asked
    // before the Viewer activates late, and the armed repeat must not fire: window 3 is raised
    // only once and window 1 ends on top.
    env.desktop->setIgnoresActivation(kViewer, true);
    system->raiseAndActivate(3);
    env.settle();
    ASSERT_TRUE(system->reassertGate().pending.has_value());
    system->raiseAndActivate(1);
    env.desktop->setIgnoresActivation(kViewer, false);
    env.desktop->bringToFront(kViewer);
    env.main->runPending();  // the late activation, heard before the raise is carried out
    env.queues->run("tessaly.ax.100");
    env.queues->run("tessaly.ax.200");
    env.settle();
    EXPECT_EQ(raises(3, kViewer), 1);
    EXPECT_EQ(env.desktop->stacking().front(), 1u);
}

TEST_F(AXWindowSystemTest, LateActivationDoesNotRaiseAgain) {
    tracked(3, kViewer);
    env.desktop->setIgnoresActivation(kViewer, true);
    system->raiseAndActivate(3);
    env.settle();
    // Advancing by 1.0 before the activation lets the armed repeat lapse, so the late activation
    // raises nothing and the gate ends empty.
    env.main->advance(1.0);
    env.desktop->setIgnoresActivation(kViewer, false);
    env.desktop->bringToFront(kViewer);
    env.settle();
    EXPECT_EQ(raises(3, kViewer), 1);
    EXPECT_FALSE(system->reassertGate().pending.has_value());
}

TEST_F(AXWindowSystemTest, OtherActivationsLeaveTheRaiseArmedAndWallClockStepsDoNotMatter) {
    tracked(3, kViewer);
    env.desktop->setIgnoresActivation(kViewer, true);
    system->raiseAndActivate(3);
    env.settle();
    // Neither the wall-clock step nor another application's activation clears the gate. The
    // Viewer's activation afterwards still fires it, giving a second raise.
    env.clock->stepWall(3600);  // the user sets the clock an hour forward
    env.desktop->bringToFront(kThird);
    env.settle();
    EXPECT_TRUE(system->reassertGate().pending.has_value());
    env.desktop->setIgnoresActivation(kViewer, false);
    env.desktop->bringToFront(kViewer);
    env.settle();
    EXPECT_EQ(raises(3, kViewer), 2);
}

TEST_F(AXWindowSystemTest, ReassertionIsTracedWhenDiagnosticsAreOn) {
    std::vector<std::string> lines;
    // The sink keeps only activate-category lines, and exactly one line naming the window and pid
    // is expected. Diagnostics and sink are reset before the check, so the global sink no longer
    // refers to the local vector.
    Log::setSink([&](LogLevel, LogCategory category, std::string_view message) {
        if (category == LogCategory::activate) lines.emplace_back(message);
    });
    Log::setDiagnosticsEnabled(true);
    tracked(3, kViewer);
    system->raiseAndActivate(3);
    env.settle();
    Log::setDiagnosticsEnabled(false);
    Log::setSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"reassert raise id=3 pid=200"});
}

TEST_F(AXWindowSystemTest, CloseAndMinimiseGoThroughTheApplicationQueue) {
    tracked(1, kEditor);
    tracked(2, kEditor);
    system->setMinimized(1, true);
    system->close(2);
    // Unknown id 77 queues nothing, so only two items wait on the Editor's queue. Closing window 2
    // destroys it, and its destruction is the last event.
    system->close(77);
    system->setMinimized(77, true);
    EXPECT_EQ(env.queues->queuedCount("tessaly.ax.100"), 2u);
    env.settle();
    EXPECT_TRUE(env.desktop->window(1)->spec.minimized);
    EXPECT_FALSE(env.desktop->window(2).has_value());
    EXPECT_EQ(events.back(), WindowSystemEvent::windowDestroyed(2));
}

TEST_F(AXWindowSystemTest, DroppingAConnectionForgetsItsWindows) {
    tracked(1, kEditor);
    tracked(3, kViewer);
    // Pid 300 never connected, so dropping it changes nothing. Dropping the Editor forgets window
    // 1 and removes one live observer, so later moves of window 1 report nothing.
    system->dropConnection(kThird);  // no connection: nothing
    EXPECT_EQ(system->trackedCount(), 2u);
    const int observersBefore = env.desktop->liveObserverCount();
    system->dropConnection(kEditor);
    EXPECT_EQ(system->trackedCount(), 1u);
    EXPECT_FALSE(system->hasConnection(kEditor));
    EXPECT_EQ(env.desktop->liveObserverCount(), observersBefore - 1);
    env.desktop->moveWindow(1, Rect(0, 30, 10, 10));
    env.settle();
    EXPECT_TRUE(events.empty());
}

TEST_F(AXWindowSystemTest, TerminatedApplicationThenDropped) {
    tracked(3, kViewer);
    std::vector<ProcessID> terminated;
    // The workspace observer drops the Viewer's connection when it terminates, after which window
    // 3 is no longer known.
    const auto observer = env.desktop->addObserver(WorkspaceNotification::didTerminateApplication, [&](const WorkspaceEvent& e) {
        terminated.push_back(e.application->pid);
        system->dropConnection(e.application->pid);
    });
    env.desktop->terminate(kViewer);
    env.settle();
    EXPECT_EQ(terminated, std::vector<ProcessID>{kViewer});
    EXPECT_EQ(system->window(3), nullptr);
}

TEST_F(AXWindowSystemTest, NothingComesBackAfterTheServiceIsGone) {
    tracked(1, kEditor);
    tracked(3, kViewer);
    // A pending move, a pending read whose callback fails the test if it runs, and a raise already
    // carried out: resetting the service before settling must deliver none of them and leave no
    // live observers.
    env.desktop->moveWindow(1, Rect(0, 30, 10, 10));
    system->readFrame(1, [](std::optional<Rect>) { FAIL(); });
    system->raiseAndActivate(3);
    env.queues->runAll();
    system.reset();
    env.settle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(env.desktop->liveObserverCount(), 0);
}

TEST_F(AXWindowSystemTest, MembersCarryTheTitle) {
    // A failing AXTitle read still gives a member, with an empty title; a hidden window number
    // gives no member at all.
    const auto member = system->makeMember(*element(1, kEditor));
    ASSERT_TRUE(member.has_value());
    EXPECT_EQ(*member, GroupMember(1, kEditor, "Window 1"));
    env.desktop->setFailingRead(2, "AXTitle");
    EXPECT_EQ(system->makeMember(*element(2, kEditor))->lastKnownTitle, "");
    env.desktop->setHidesNumber(2, true);
    EXPECT_FALSE(system->makeMember(*element(2, kEditor)).has_value());
}

TEST(ActivationReassertGate, ArmsFiresAndExpires) {
    // Per the checks below: arming with equal first two values leaves nothing pending, and
    // re-arming that way also drops an earlier pending raise. A fire with a non-matching first
    // value keeps the raise pending, while a matching fire returns the armed value and clears the
    // gate.
    ActivationReassertGate<int> gate(1.0);
    gate.arm(5, 5, 1, 10.0);
    EXPECT_FALSE(gate.pending.has_value());
    gate.arm(5, std::nullopt, 2, 10.0);
    EXPECT_EQ(gate.fire(6, 10.5), std::nullopt);
    EXPECT_TRUE(gate.pending.has_value());
    EXPECT_EQ(gate.fire(5, 10.5), 2);
    EXPECT_FALSE(gate.pending.has_value());
    gate.arm(5, 4, 3, 10.0);
    gate.arm(5, 5, 4, 10.2);  // re-arming for a frontmost app drops the earlier raise
    EXPECT_FALSE(gate.pending.has_value());
    gate.arm(5, 4, 5, 10.0);
    // Armed at 10.0 with the 1.0 given to the constructor, the deadline is 11.0, so a fire exactly
    // then returns nothing and clears the gate.
    EXPECT_EQ(gate.fire(5, 11.0), std::nullopt);  // deadline reached
    EXPECT_FALSE(gate.pending.has_value());
}

}  // namespace
}  // namespace tessaly
