// The platform interfaces implemented over X11, on a real desktop.
#include "Platform/X11/X11Accessibility.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11Displays.h"
#include "Platform/X11/X11LauncherBadges.h"
#include "Platform/X11/X11Platform.h"
#include "Platform/X11/X11TestQueues.h"
#include "Platform/X11/X11WindowList.h"
#include "Platform/X11/X11WindowNotifications.h"
#include "Platform/X11/X11WindowServer.h"
#include "Platform/X11/X11Workspace.h"

#include <signal.h>
#include <unistd.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace tessaly::test {
namespace {

// Exercises the X11 implementations of the platform services (accessibility, observers, window
// list, window-server ordering, displays, workspace, launcher badges and the platform itself)
// against a live X server with a window manager and real client programs. The fixture adds an
// X11Accessibility built on the base fixture's backend, and a work queue that every observer,
// executor and tap in these tests posts to. Work posted there runs only when a test calls runUntil
// or drain, so the recorded vectors are touched on the test thread alone. Changes made through the
// desktop helpers or raw xcb requests take effect asynchronously, so results are awaited with
// waitUntil or runUntil rather than read at once.
class X11ServicesTest : public X11BackendTest {
protected:
    void SetUp() override {
        X11BackendTest::SetUp();
        // When the base SetUp leaves no backend, ax stays null.
        if (backend) ax = std::make_shared<X11Accessibility>(backend);
    }
    void TearDown() override {
        // The accessibility object is dropped before the base fixture tears the backend down, so
        // it never outlives the backend it was built on.
        ax.reset();
        X11BackendTest::TearDown();
    }
    // Reads the window's current state through the desktop's window helper. Callers dereference
    // the result directly, so they rely on the window still existing.
    std::optional<X11WindowInfo> info(xcb_window_t w) { return desktop->windows().read(w); }

    std::shared_ptr<X11Accessibility> ax;
    // Everything the services post here waits until the test runs the queue, which keeps callbacks
    // in step with the test's own checks.
    X11TestWorkQueue work;
};

// Unwraps an answer into an optional of T. It is empty when the answer carries an error and also
// when the variant holds another type. For example, asking for std::string from an AXPosition
// answer gives nullopt, so a comparison fails instead of throwing.
template <typename T>
std::optional<T> value(const AXAnswer& answer) {
    if (!answer.ok()) return std::nullopt;
    if (const T* v = std::get_if<T>(&answer.value)) return *v;
    return std::nullopt;
}

TEST_F(X11ServicesTest, AccessibilityReadsAndWritesRealWindows) {
    auto xterm = desktop->launchXterm("ax terminal");
    auto xlogo = desktop->launchXlogo();
    ASSERT_TRUE(xterm && xlogo);
    EXPECT_TRUE(ax->isProcessTrusted(false));

    const auto app = AXElement::application(xterm->pid);
    // The application element lists its windows; xterm has exactly one top-level window here.
    const auto windows = value<std::vector<AXElement>>(ax->copyAttributeValue(app, "AXWindows", 0));
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 1u);
    const AXElement w = windows->front();
    // The listed window equals the element windowElement builds from the same pid and client
    // window id.
    EXPECT_EQ(w, X11Accessibility::windowElement(xterm->pid, xterm->window));
    EXPECT_EQ(value<std::string>(ax->copyAttributeValue(app, "AXRole", 0)), "AXApplication");
    EXPECT_EQ(value<std::string>(ax->copyAttributeValue(app, "AXTitle", 0)), "XTerm");
    EXPECT_EQ(value<std::string>(ax->copyAttributeValue(w, "AXRole", 0)), "AXWindow");
    EXPECT_EQ(value<std::string>(ax->copyAttributeValue(w, "AXSubrole", 0)), "AXStandardWindow");
    EXPECT_EQ(value<std::string>(ax->copyAttributeValue(w, "AXTitle", 0)), "ax terminal");
    EXPECT_EQ(value<bool>(ax->copyAttributeValue(w, "AXMinimized", 0)), false);
    // Position and size are checked against the frame the window helper reads, so both sides
    // describe the same rectangle.
    EXPECT_EQ(value<Point>(ax->copyAttributeValue(w, "AXPosition", 0)), info(xterm->window)->frame.origin);
    EXPECT_EQ(value<Size>(ax->copyAttributeValue(w, "AXSize", 0)), info(xterm->window)->frame.size);
    // A well-formed element with an attribute it does not offer reports attributeUnsupported,
    // which is kept apart from invalidElement.
    EXPECT_EQ(ax->copyAttributeValue(w, "AXEnhancedUserInterface", 0).error, AXError::attributeUnsupported);
    // A window asked for under another process is no element of it.
    EXPECT_EQ(ax->copyAttributeValue(AXElement{xlogo->pid, xterm->window}, "AXTitle", 0).error, AXError::invalidElement);

    // Writes are carried out by the window manager.
    const AXElement logo = X11Accessibility::windowElement(xlogo->pid, xlogo->window);
    // Success means only that the request was accepted. The window manager applies the new frame
    // later, which is why the frame is polled afterwards.
    ASSERT_EQ(ax->setAttributeValue(logo, "AXPosition", Point{120, 80}, 0), AXError::success);
    ASSERT_EQ(ax->setAttributeValue(logo, "AXSize", Size{300, 250}, 0), AXError::success);
    ASSERT_TRUE(desktop->waitUntil([&] { return info(xlogo->window)->frame == Rect(120, 80, 300, 250); }));
    // A value whose type does not fit the attribute, here a string for a position, is rejected as
    // illegalArgument.
    EXPECT_EQ(ax->setAttributeValue(logo, "AXPosition", std::string("no"), 0), AXError::illegalArgument);
    // A whole frame in one request, for its owner only.
    ASSERT_EQ(ax->setFrame(logo, Rect(200, 150, 360, 280), 0), AXError::success);
    ASSERT_TRUE(desktop->waitUntil([&] { return info(xlogo->window)->frame == Rect(200, 150, 360, 280); }));
    // The xterm pid paired with the xlogo window names no element, so the whole-frame request is
    // refused before anything is sent.
    EXPECT_EQ(ax->setFrame(AXElement{xterm->pid, xlogo->window}, Rect(0, 0, 300, 200), 0), AXError::invalidElement);

    // Making the window main goes through the window manager's activation, so the read-back is
    // polled until it turns true.
    ASSERT_EQ(ax->setAttributeValue(logo, "AXMain", true, 0), AXError::success);
    ASSERT_TRUE(desktop->waitUntil([&] { return value<bool>(ax->copyAttributeValue(logo, "AXMain", 0)) == true; }));
    // Once main, the same window is what its application reports as focused.
    EXPECT_EQ(value<AXElement>(ax->copyAttributeValue(AXElement::application(xlogo->pid), "AXFocusedWindow", 0)), logo);

    // Minimising is asynchronous too; the attribute is read back until it reports true.
    ASSERT_EQ(ax->setAttributeValue(logo, "AXMinimized", true, 0), AXError::success);
    ASSERT_TRUE(desktop->waitUntil([&] { return value<bool>(ax->copyAttributeValue(logo, "AXMinimized", 0)) == true; }));
    // Restoring maps the window: wait until the window manager has unmapped it.
    ASSERT_TRUE(desktop->waitUntil([&] { return !info(xlogo->window)->viewable; }));
    // Restoring is done only after the unmap has been seen; otherwise the restore could race the
    // window manager's own unmap.
    ASSERT_EQ(ax->setAttributeValue(logo, "AXMinimized", false, 0), AXError::success);
    ASSERT_TRUE(desktop->waitUntil([&] { return value<bool>(ax->copyAttributeValue(logo, "AXMinimized", 0)) == false; }));

    // The close button closes politely.
    const auto close = value<AXElement>(ax->copyAttributeValue(w, "AXCloseButton", 0));
    // The window offers a close button as a child element with the button role.
    ASSERT_TRUE(close);
    EXPECT_EQ(value<std::string>(ax->copyAttributeValue(*close, "AXRole", 0)), "AXButton");
    // Pressing the button must end the xterm process itself, which is awaited within the shared
    // patience.
    ASSERT_EQ(ax->performAction(*close, "AXPress", 0), AXError::success);
    EXPECT_TRUE(X11Desktop::waitForExit(xterm->pid, kX11Patience));
    // Once the process has gone, every kind of request on its elements reports invalidElement:
    // reads, actions, attribute writes and whole-frame writes.
    EXPECT_EQ(ax->copyAttributeValue(w, "AXTitle", 0).error, AXError::invalidElement);
    EXPECT_EQ(ax->copyAttributeValue(app, "AXWindows", 0).error, AXError::invalidElement);
    EXPECT_EQ(ax->performAction(w, "AXRaise", 0), AXError::invalidElement);
    EXPECT_EQ(ax->setAttributeValue(w, "AXPosition", Point{1, 1}, 0), AXError::invalidElement);
    EXPECT_EQ(ax->setFrame(w, Rect(1, 1, 300, 200), 0), AXError::invalidElement);
    // No observer can be made for a process that has exited.
    EXPECT_FALSE(ax->createObserver(xterm->pid));
}

TEST_F(X11ServicesTest, ObserversHearTheirProcessOnly) {
    auto xterm = desktop->launchXterm("observed");
    auto xlogo = desktop->launchXlogo();
    ASSERT_TRUE(xterm && xlogo);
    const AXElement w = X11Accessibility::windowElement(xterm->pid, xterm->window);
    const AXElement app = AXElement::application(xterm->pid);

    // Filled only when the work queue runs, so it is read and written on the test thread alone.
    std::vector<std::pair<AXElement, std::string>> heard;
    auto observer = ax->createObserver(xterm->pid);
    ASSERT_TRUE(observer);
    // Notifications reach the callback through the given queue, not directly from the event
    // reader.
    observer->start(std::make_shared<X11TestQueue>(work),
                    [&](const AXElement& e, const std::string& name) { heard.emplace_back(e, name); });
    for (const char* name : {"AXWindowMoved", "AXWindowResized", "AXWindowMiniaturized", "AXWindowDeminiaturized",
                             "AXTitleChanged", "AXUIElementDestroyed"}) {
        // All six window-level notifications are registered on the one xterm window element.
        ASSERT_EQ(observer->addNotification(w, name), AXError::success) << name;
    }
    // Focus changes are registered on the application element, not on a window.
    ASSERT_EQ(observer->addNotification(app, "AXFocusedWindowChanged"), AXError::success);
    // Registering the same name twice on the same element is refused as already registered.
    EXPECT_EQ(observer->addNotification(w, "AXWindowMoved"), AXError::notificationAlreadyRegistered);
    // A window belonging to another process is illegalArgument for this observer, unlike the
    // invalidElement used elsewhere.
    EXPECT_EQ(observer->addNotification(X11Accessibility::windowElement(xlogo->pid, xlogo->window), "AXWindowMoved"),
              AXError::illegalArgument)
        << "another process's window";
    // Matches only notifications about the xterm window, so reports about other elements never
    // satisfy a wait.
    const auto heardName = [&](const std::string& name) {
        return std::any_of(heard.begin(), heard.end(), [&](const auto& h) { return h.first == w && h.second == name; });
    };

    // Another process's window moving says nothing to this observer.
    desktop->windows().setPosition(xlogo->window, Point{500, 500});
    // The move is awaited before going on, so any report it could trigger would already be queued
    // when the final all_of check runs.
    ASSERT_TRUE(desktop->waitUntil([&] { return info(xlogo->window)->frame.origin == Point{500, 500}; }));

    desktop->windows().setPosition(xterm->window, Point{40, 50});
    ASSERT_TRUE(work.runUntil([&] { return heardName("AXWindowMoved"); }));
    // A move alone does not also report a resize.
    EXPECT_FALSE(heardName("AXWindowResized"));
    desktop->windows().setSize(xterm->window, Size{700, 500});
    ASSERT_TRUE(work.runUntil([&] { return heardName("AXWindowResized"); }));

    // Activating xlogo first makes activating xterm an actual focus change, which is what the
    // application-level notification reports.
    desktop->windows().activate(xlogo->window);
    desktop->windows().activate(xterm->window);
    ASSERT_TRUE(work.runUntil([&] { return heardName("AXFocusedWindowChanged"); }));

    desktop->windows().minimize(xterm->window);
    ASSERT_TRUE(work.runUntil([&] { return heardName("AXWindowMiniaturized"); }));
    // Restoring maps the window: wait until the window manager has unmapped it.
    ASSERT_TRUE(desktop->waitUntil([&] { return !info(xterm->window)->viewable; }));
    desktop->windows().restore(xterm->window);
    ASSERT_TRUE(work.runUntil([&] { return heardName("AXWindowDeminiaturized"); }));

    const std::string title = "renamed";
    // The title is changed by writing _NET_WM_NAME directly as UTF8_STRING in 8-bit format, with
    // the length given in bytes.
    xcb_change_property(desktop->connection().get(), XCB_PROP_MODE_REPLACE, xterm->window,
                        desktop->connection().atoms().NET_WM_NAME, desktop->connection().atoms().UTF8_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    // Without the flush the request could sit in the client buffer and the title change would
    // never reach the server.
    desktop->connection().flush();
    ASSERT_TRUE(work.runUntil([&] { return heardName("AXTitleChanged"); }));

    desktop->windows().close(xterm->window);
    ASSERT_TRUE(work.runUntil([&] { return heardName("AXUIElementDestroyed"); }));
    // Every element heard belongs to the xterm process, including during the xlogo moves.
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [&](const auto& h) { return h.first.pid == xterm->pid; }));

    // After invalidation nothing more is queued.
    observer->invalidate();
    // After invalidation the observer refuses new registrations as invalidElement.
    EXPECT_EQ(observer->addNotification(w, "AXWindowResized"), AXError::invalidElement);
    // Draining first runs anything queued before invalidation, so the count taken next is the
    // baseline.
    work.drain();
    const auto count = heard.size();
    // The server and the reader still see window traffic, but none of it may add to what the
    // callback has recorded.
    desktop->windows().setPosition(xlogo->window, Point{10, 10});
    ASSERT_TRUE(desktop->waitUntil([&] { return info(xlogo->window)->frame.origin == Point{10, 10}; }));
    work.drain();
    EXPECT_EQ(heard.size(), count);
}

TEST_F(X11ServicesTest, ObserversHearWindowsOfTheirProcessAppear) {
    // Windows of this very process: their pid is known before they exist.
    const ProcessID self = getpid();
    // An observer can be made for this very process before it owns any window.
    auto observer = ax->createObserver(self);
    ASSERT_TRUE(observer);
    std::vector<AXElement> created;
    observer->start(std::make_shared<X11TestQueue>(work), [&](const AXElement& e, const std::string& name) {
        if (name == "AXWindowCreated") created.push_back(e);
    });
    // Window creation is heard on the application element, not on a window.
    ASSERT_EQ(observer->addNotification(AXElement::application(self), "AXWindowCreated"), AXError::success);

    auto& x = desktop->connection();
    const xcb_window_t window = xcb_generate_id(x.get());
    // A plain top-level window on the root at 50,50 sized 300x200, with no event mask or other
    // attributes.
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window, x.root(), 50, 50, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::uint32_t pid = static_cast<std::uint32_t>(self);
    // The pid goes on as one 32-bit CARDINAL before mapping, so the window is tagged with this
    // process when the map is seen.
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window, x.atoms().NET_WM_PID, XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(x.get(), window);
    x.flush();
    // Nothing is reported until the work queue runs, and the wait ends at the first creation.
    ASSERT_TRUE(work.runUntil([&] { return !created.empty(); }));
    EXPECT_EQ(created[0], X11Accessibility::windowElement(self, window));
    const auto windows = ax->copyAttributeValue(AXElement::application(self), "AXWindows", 0);
    ASSERT_TRUE(windows.ok());
    // The application lists exactly the one new window, the same element the notification carried.
    EXPECT_EQ(std::get<std::vector<AXElement>>(windows.value), std::vector<AXElement>{created[0]});
    // Untyped and not transient: a standard window.
    const auto subrole = ax->copyAttributeValue(created[0], "AXSubrole", 0);
    // std::get throws if the answer holds no string, which the test framework reports as a
    // failure.
    EXPECT_EQ(std::get<std::string>(subrole.value), "AXStandardWindow");
}

TEST_F(X11ServicesTest, WindowListIsFrontToBackWithFramesAndScreenState) {
    // The xterm geometry counts characters and xlogo's counts pixels, placing the two windows
    // apart on the screen.
    auto first = desktop->launchXterm("first", "80x24+10+10");
    auto second = desktop->launchXlogo("200x200+700+100");
    ASSERT_TRUE(first && second);
    X11WindowList list(backend);
    // After activation the list is polled until the activated window is at its front, since the
    // window manager restacks asynchronously.
    desktop->windows().activate(first->window);
    ASSERT_TRUE(desktop->waitUntil([&] {
        const auto all = list.copyWindowInfo(WindowListOption::onScreenOnly, 0);
        // A listed window's number is the client window id, not the window manager's frame.
        return all && !all->empty() && all->front().number == first->window;
    }));
    auto all = *list.copyWindowInfo(WindowListOption::onScreenOnly, 0);
    // Other windows may be on screen as well, so only a lower bound is checked.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].ownerPID, first->pid);
    EXPECT_EQ(all[0].ownerName, "XTerm");
    EXPECT_EQ(all[0].bounds, info(first->window)->frame);
    EXPECT_EQ(all[0].layer, WindowLayer::normal);
    EXPECT_EQ(all[0].alpha, 1.0);
    EXPECT_EQ(all[0].isOnScreen, true);
    // The second window must come directly after the first, since the list runs from front to
    // back.
    EXPECT_EQ(all[1].number, second->window);
    EXPECT_EQ(all[1].ownerPID, second->pid);

    // Above the second window, only the first is on screen.
    const auto above = *list.copyWindowInfo(WindowListOption::onScreenAboveWindow, second->window);
    ASSERT_EQ(above.size(), 1u);
    EXPECT_EQ(above[0].number, first->window);
    // Adding includingWindow to a below query puts the reference window first in the result.
    const auto below = *list.copyWindowInfo(WindowListOption::onScreenBelowWindow | WindowListOption::includingWindow,
                                            second->window);
    ASSERT_FALSE(below.empty());
    EXPECT_EQ(below[0].number, second->window);

    desktop->windows().minimize(first->window);
    // A minimised window drops out of the on-screen list, which is polled until that happens.
    ASSERT_TRUE(desktop->waitUntil([&] {
        const auto onScreen = *list.copyWindowInfo(WindowListOption::onScreenOnly, 0);
        return std::none_of(onScreen.begin(), onScreen.end(), [&](const WindowInfo& i) { return i.number == first->window; });
    }));
    // The full list still contains the minimised window, now marked as not on screen.
    const auto everything = *list.copyWindowInfo(WindowListOption::all, 0);
    const auto it = std::find_if(everything.begin(), everything.end(), [&](const WindowInfo& i) { return i.number == first->window; });
    ASSERT_NE(it, everything.end());
    EXPECT_EQ(it->isOnScreen, false);
}

// The list answers from what the event reader reported, which lags behind
// the server on a busy machine: asked to catch up, it waits until the
// reader has taken in what the server sent before, and no longer than it
// was told to.
TEST_F(X11ServicesTest, TheWindowListCatchesUpWithAWindowTheReaderHasNotReportedYet) {
    X11WindowList list(backend);
    // The backend's event reader must be running, because the list answers from what that reader
    // has reported.
    ASSERT_TRUE(backend->startWatching());
    const auto listed = [&](xcb_window_t window) {
        // A failed copy counts as an empty list, so listed returns false instead of dereferencing
        // nothing.
        const auto all = list.copyWindowInfo(WindowListOption::onScreenOnly, 0).value_or(std::vector<WindowInfo>{});
        return std::any_of(all.begin(), all.end(), [&](const WindowInfo& w) { return w.number == window; });
    };
    // The reader held in the next event it hands out, until let go.
    std::mutex mutex;
    std::condition_variable changed;
    // holding stays true until letGo is called; held turns true the first time the callback runs
    // while holding.
    bool holding = true, held = false;
    // The callback blocks in the wait below while holding is true, so the reader cannot hand out
    // any further event, and every event after it waits too.
    Subscription stall = backend->subscribe([&](const X11Event&) {
        std::unique_lock lock(mutex);
        held = held || holding;
        changed.notify_all();
        changed.wait(lock, [&] { return !holding; });
    });
    // Releases every callback blocked in the wait. The condition is set under the lock so that no
    // waiter misses it.
    const auto letGo = [&] {
        std::lock_guard lock(mutex);
        holding = false;
        changed.notify_all();
    };
    const auto shown = desktop->launchXterm("late", "40x10+300+200");
    // If the launch failed, the reader is released before the assertion returns, so it is not left
    // blocked on this test's locals.
    if (!shown) letGo();
    ASSERT_TRUE(shown);
    {
        std::unique_lock lock(mutex);
        // Waits up to five seconds for the reader to be caught in the callback; only then does the
        // list's lag show.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return held; }));
    }
    // While the reader is held, the list does not know the new window yet.
    EXPECT_FALSE(listed(shown->window)) << "the reader reported the window although held";

    // Held longer than the patience: the wait ends all the same.
    const auto start = std::chrono::steady_clock::now();
    // With the reader still held, catchUp must give up after its short patience instead of waiting
    // for the reader.
    list.catchUp(0.1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // The reader is released 200 ms into the longer catchUp, so that call must keep waiting until
    // the reader has reported the window, then return.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        letGo();
    });
    list.catchUp(10.0);
    EXPECT_TRUE(listed(shown->window)) << "caught up without the window";
    // The thread is joined before the subscription is cancelled, because it calls letGo, which
    // uses the mutex and the condition owned by this test.
    later.join();
    stall.cancel();
}

TEST_F(X11ServicesTest, PanelsAreOrderedDirectlyAboveOrBelowAWindowsFrame) {
    auto first = desktop->launchXterm("first");
    auto second = desktop->launchXterm("second", "80x24+400+300");
    ASSERT_TRUE(first && second);
    // An override-redirect panel of our own, as the tab bars are.
    xcb_connection_t* c = desktop->connection().get();
    const xcb_window_t panel = xcb_generate_id(c);
    // Sets override-redirect, so the window manager neither reparents nor manages the panel, and
    // the panel sits directly among the root's children.
    const std::uint32_t values[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, desktop->connection().root(), 0, 0, 200, 30, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, panel);
    // The sync makes sure the server has mapped the panel before any stacking is queried or
    // changed.
    desktop->connection().sync();

    X11WindowServer server(backend);
    const auto functions = server.openWindowServer();
    // Checks that the function table offers both direct ordering and transactions.
    ASSERT_TRUE(functions && functions->orderWindow && functions->transactionCreate);
    // The X server returns the root's children from bottom to top, so "above" means later in this
    // vector.
    const auto rootChildren = [&] {
        auto tree = xcbReply(c, xcb_query_tree_reply, xcb_query_tree(c, desktop->connection().root()));
        const auto* kids = xcb_query_tree_children(tree.get());
        return std::vector<xcb_window_t>(kids, kids + xcb_query_tree_children_length(tree.get()));
    };
    // Client windows are reparented into frames by the window manager, so the check looks at the
    // frame's place among the root's children, with the panel directly after it.
    const auto justAbove = [&](xcb_window_t client) {
        const auto kids = rootChildren();
        const auto frame = desktop->windows().frameWindows({client}).front();
        const auto at = std::find(kids.begin(), kids.end(), frame);
        return at != kids.end() && at + 1 != kids.end() && *(at + 1) == panel;
    };
    // Likewise, the panel directly before the frame means the panel is just below it.
    const auto justBelow = [&](xcb_window_t client) {
        const auto kids = rootChildren();
        const auto frame = desktop->windows().frameWindows({client}).front();
        const auto at = std::find(kids.begin(), kids.end(), frame);
        return at != kids.end() && at != kids.begin() && *(at - 1) == panel;
    };

    const auto conn = functions->mainConnectionID();
    // Ordering returns 0 on success.
    EXPECT_EQ(functions->orderWindow(conn, panel, X11WindowServer::orderAbove, first->window), 0);
    EXPECT_TRUE(justAbove(first->window));
    // The window list shows the panel right in front of that window, owned by us.
    const auto listed = *X11WindowList(backend).copyWindowInfo(WindowListOption::onScreenOnly, 0);
    const auto at = std::find_if(listed.begin(), listed.end(), [&](const WindowInfo& w) { return w.number == panel; });
    ASSERT_NE(at, listed.end());
    // The panel is reported as owned by this test process.
    EXPECT_EQ(at->ownerPID, getpid());
    EXPECT_EQ(at->bounds, Rect(0, 0, 200, 30));
    EXPECT_EQ(at->layer, X11WindowList::popUpLevel) << "never an ordinary window";
    ASSERT_NE(at + 1, listed.end());
    EXPECT_EQ((at + 1)->number, first->window);
    EXPECT_EQ(functions->orderWindow(conn, panel, X11WindowServer::orderBelow, second->window), 0);
    EXPECT_TRUE(justBelow(second->window));

    // A transaction only collects orders; the stack changes when it is committed.
    const auto t = functions->transactionCreate(conn);
    functions->transactionOrderWindow(t, panel, X11WindowServer::orderAbove, second->window);
    EXPECT_FALSE(justAbove(second->window));  // nothing happens before the commit
    EXPECT_EQ(functions->transactionCommit(t, 0), 0);
    EXPECT_TRUE(justAbove(second->window));
    // Several orders apply in turn; one that fails fails the commit, not the others.
    const auto several = functions->transactionCreate(conn);
    functions->transactionOrderWindow(several, panel, X11WindowServer::orderBelow, first->window);
    // The middle two orders are expected to fail. The first still applies, and justBelow confirms
    // it after the failed commit.
    functions->transactionOrderWindow(several, panel, X11WindowServer::orderAbove, 0x7fffff0u);
    functions->transactionOrderWindow(several, panel, 7, first->window);
    EXPECT_NE(functions->transactionCommit(several, 0), 0);
    EXPECT_TRUE(justBelow(first->window));
    // The same transaction is reused after a failed commit. Success here means the failing orders
    // from before are not applied again.
    functions->transactionOrderWindow(several, panel, X11WindowServer::orderBelow, second->window);
    functions->transactionOrderWindow(several, panel, X11WindowServer::orderAbove, first->window);
    EXPECT_EQ(functions->transactionCommit(several, 0), 0);
    EXPECT_TRUE(justAbove(first->window));

    // A window that is gone is a failure, not a crash.
    kill(first->pid, SIGKILL);
    ASSERT_TRUE(desktop->waitUntil([&] { return !desktop->windows().exists(first->window); }));
    // Ordering against the vanished window reports a nonzero failure.
    EXPECT_NE(functions->orderWindow(conn, panel, X11WindowServer::orderAbove, first->window), 0);

    WindowID number = 0;
    // axGetWindow returns a function that turns an accessibility window element into its window
    // number.
    EXPECT_EQ(server.axGetWindow()(X11Accessibility::windowElement(second->pid, second->window), &number), AXError::success);
    EXPECT_EQ(number, second->window);
    Rect bounds;
    // The window server's bounds for a client window equal the frame the window helper reads.
    EXPECT_EQ(functions->getWindowBounds(conn, second->window, &bounds), 0);
    EXPECT_EQ(bounds, info(second->window)->frame);
}

TEST_F(X11ServicesTest, APanelFollowsItsWindowWhenTheWindowManagerRaisesTheFrame) {
    auto first = desktop->launchXterm("first");
    auto second = desktop->launchXterm("second", "80x24+400+300");
    ASSERT_TRUE(first && second);
    xcb_connection_t* c = desktop->connection().get();
    const xcb_window_t root = desktop->connection().root();
    const xcb_window_t panel = xcb_generate_id(c);
    const std::uint32_t values[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, root, 0, 0, 200, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, panel);
    desktop->connection().sync();
    // True when the panel is directly after the client's frame in the root's bottom-to-top child
    // list.
    const auto panelDirectlyAbove = [&](xcb_window_t client) {
        auto tree = xcbReply(c, xcb_query_tree_reply, xcb_query_tree(c, root));
        const auto* kids = xcb_query_tree_children(tree.get());
        const std::vector<xcb_window_t> stack(kids, kids + xcb_query_tree_children_length(tree.get()));
        const auto frame = desktop->windows().frameWindows({client}).front();
        const auto at = std::find(stack.begin(), stack.end(), frame);
        return at != stack.end() && at + 1 != stack.end() && *(at + 1) == panel;
    };

    X11WindowServer server(backend);
    const auto f = server.openWindowServer();
    ASSERT_TRUE(f && f->registerNotifyProc && f->requestNotificationsForWindows);
    WindowNotifications notes;
    // Registration for a notification code the window server never sends is refused with a nonzero
    // result.
    EXPECT_NE(f->registerNotifyProc(&WindowNotifications::record, 1234, &notes), 0) << "a code never sent";
    ASSERT_EQ(f->registerNotifyProc(&WindowNotifications::record, X11WindowNotifier::windowReordered, &notes), 0);
    ASSERT_EQ(f->registerNotifyProc(&WindowNotifications::record, X11WindowNotifier::windowDestroyed, &notes), 0);
    const auto conn = f->mainConnectionID();
    const WindowID watched[] = {first->window};
    // Only the first window is watched, so reorders of the second must never be reported.
    ASSERT_EQ(f->requestNotificationsForWindows(conn, watched, 1), 0);

    ASSERT_EQ(f->orderWindow(conn, panel, X11WindowServer::orderAbove, first->window), 0);
    ASSERT_TRUE(panelDirectlyAbove(first->window));
    // Moving the window in place restacks nothing.
    ASSERT_TRUE(desktop->windows().setPosition(first->window, Point(150, 120)));
    ASSERT_TRUE(desktop->waitUntil([&] { return info(first->window)->frame.origin == Point(150, 120); }));
    ASSERT_TRUE(desktop->windows().activate(second->window));
    ASSERT_TRUE(desktop->waitUntil([&] { return desktop->windows().activeWindow() == second->window; }));
    // The sync lets the server finish restacking before the tree is queried.
    desktop->connection().sync();
    EXPECT_TRUE(panelDirectlyAbove(first->window)) << "raising another window leaves the pair alone";

    // The window manager raises the frame over the panel: the window server
    // reports the reorder, and ordering the panel again puts it back.
    notes.clear();
    ASSERT_TRUE(desktop->windows().activate(first->window));
    ASSERT_TRUE(notes.waitFor(X11WindowNotifier::windowReordered, first->window));
    ASSERT_TRUE(desktop->waitUntil([&] { return desktop->windows().activeWindow() == first->window; }));
    // The window manager has raised the frame above the panel, and the pair is split.
    EXPECT_FALSE(panelDirectlyAbove(first->window));
    EXPECT_EQ(f->orderWindow(conn, panel, X11WindowServer::orderAbove, first->window), 0);
    EXPECT_TRUE(panelDirectlyAbove(first->window));
    // Our own ordering moved the panel, not the frame: no new report for it.
    desktop->connection().sync();
    const auto reordered = notes.count(X11WindowNotifier::windowReordered, first->window);
    // Further server traffic about the window gives any late reorder report the chance to show.
    ASSERT_TRUE(desktop->windows().setPosition(first->window, Point(160, 130)));
    ASSERT_TRUE(desktop->waitUntil([&] { return info(first->window)->frame.origin == Point(160, 130); }));
    EXPECT_EQ(notes.count(X11WindowNotifier::windowReordered, first->window), reordered);
    EXPECT_EQ(notes.count(X11WindowNotifier::windowReordered, second->window), 0u) << "never asked about";

    // The window goes away: reported, and not a crash to order against.
    kill(first->pid, SIGKILL);
    // The destruction is reported for the watched window.
    ASSERT_TRUE(notes.waitFor(X11WindowNotifier::windowDestroyed, first->window));
    EXPECT_NE(f->orderWindow(conn, panel, X11WindowServer::orderAbove, first->window), 0);
    const WindowID gone[] = {first->window};
    // Asking to watch a window that is already gone still returns 0.
    EXPECT_EQ(f->requestNotificationsForWindows(conn, gone, 1), 0);
}

// The screens and the window list answer from memory between changes:
// each change the event reader reports shows at the next read.
TEST_F(X11ServicesTest, KeptScreensAndListedPanelsFollowEveryChange) {
    // Both objects answer from what the event reader has reported.
    X11Displays displays(backend);
    X11WindowList list(backend);
    ASSERT_EQ(displays.screens().size(), 1u);
    // Asked again with nothing reported since, they cost no round trip.
    X11RoundTrips::setCounting(true);
    EXPECT_TRUE(desktop->waitUntil([&] {
        const auto before = X11RoundTrips::countOnThisThread();
        return displays.screens().size() == 1u && X11RoundTrips::countOnThisThread() == before;
    }));
    X11RoundTrips::setCounting(false);
    // Splits the screen into two xrandr monitors of 960x1080 each, side by side. The fractional
    // parts give the physical size in millimetres.
    ASSERT_EQ(desktop->run({"xrandr", "--setmonitor", "LEFT", "960/254x1080/286+0+0", "screen"}), 0);
    ASSERT_EQ(desktop->run({"xrandr", "--setmonitor", "RIGHT", "960/254x1080/286+960+0", "none"}), 0);
    // The new monitors are reported asynchronously, so the count of screens is polled.
    ASSERT_TRUE(desktop->waitUntil([&] { return displays.screens().size() == 2u; }));
    ASSERT_EQ(desktop->run({"xrandr", "--delmonitor", "RIGHT"}), 0);
    ASSERT_EQ(desktop->run({"xrandr", "--delmonitor", "LEFT"}), 0);
    // After both monitors are deleted, the whole 1920x1080 screen comes back as the one screen.
    ASSERT_TRUE(desktop->waitUntil([&] {
        const auto one = displays.screens();
        return one.size() == 1u && one[0].frame == Rect(0, 0, 1920, 1080);
    }));

    // An override-redirect panel of somebody else's, listed on the pop-up
    // level while shown, wherever it goes.
    auto& x = desktop->connection();
    // Created on the desktop's own connection, not the backend's, and left unmapped, so it is not
    // listed at first.
    const xcb_window_t panel = xcb_generate_id(x.get());
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, panel, x.root(), 100, 100, 200, 30, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    // Scans the full list, not just what is on screen, for the panel.
    const auto listed = [&]() -> std::optional<WindowInfo> {
        const auto all = list.copyWindowInfo(WindowListOption::all, 0);
        for (const auto& w : all.value_or(std::vector<WindowInfo>{})) {
            if (w.number == panel) return w;
        }
        return std::nullopt;
    };
    // Waits until the panel is listed with the given bounds on the pop-up level and on screen.
    const auto shows = [&](const Rect& at) {
        return desktop->waitUntil([&] {
            const auto w = listed();
            return w && w->bounds == at && w->layer == X11WindowList::popUpLevel && w->isOnScreen == true;
        });
    };
    // An unmapped panel is expected to drop out even from the full list.
    const auto hidden = [&] { return desktop->waitUntil([&] { return !listed(); }); };
    EXPECT_FALSE(listed());
    xcb_map_window(x.get(), panel);
    x.flush();
    ASSERT_TRUE(shows(Rect(100, 100, 200, 30)));
    const std::uint32_t moved[] = {400, 300};
    // The values follow the mask bits in order: x and then y.
    xcb_configure_window(x.get(), panel, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, moved);
    x.flush();
    EXPECT_TRUE(shows(Rect(400, 300, 200, 30)));
    xcb_unmap_window(x.get(), panel);
    x.flush();
    // Unmapping takes the panel off the list; mapping it again brings it back where it was moved
    // to.
    EXPECT_TRUE(hidden());
    xcb_map_window(x.get(), panel);
    x.flush();
    EXPECT_TRUE(shows(Rect(400, 300, 200, 30)));
    xcb_destroy_window(x.get(), panel);
    x.flush();
    // Destroying the panel removes it as well.
    EXPECT_TRUE(hidden());
}

TEST_F(X11ServicesTest, DisplaysAndWorkspace) {
    X11Displays displays(backend);
    const auto screens = displays.screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1920, 1080));

    auto first = desktop->launchXterm("first");
    auto second = desktop->launchXlogo();
    ASSERT_TRUE(first && second);
    // Settle focus first: openbox focuses new windows as it maps them.
    desktop->windows().activate(second->window);
    ASSERT_TRUE(desktop->waitUntil([&] { return desktop->windows().activeWindow() == second->window; }));
    // Posts the workspace's work onto the test's queue, so its observers run on the test thread.
    auto main = std::make_shared<X11TestExecutor>(work);
    X11Workspace workspace(backend, main);
    EXPECT_EQ(workspace.currentSpace(), 0u);
    // Listed once the reader has heard the window manager's list change.
    std::vector<RunningApplication> running;
    // running is reassigned on each attempt, so the failure message reports the last count seen.
    ASSERT_TRUE(desktop->waitUntil([&] { return (running = workspace.runningApplications()).size() == 2u; }))
        << running.size() << " applications";
    // Applications are expected in the order their windows were launched.
    EXPECT_EQ(running[0].pid, first->pid);
    EXPECT_EQ(running[0].localizedName, "XTerm");
    EXPECT_EQ(running[1].pid, second->pid);
    // Without a desktop entry: known by its window class, identified by its instance.
    EXPECT_EQ(running[1].localizedName, "XLogo");
    EXPECT_EQ(running[1].bundleIdentifier, "xlogo");

    std::vector<WorkspaceEvent> activated, terminated;
    // The subscriptions are kept in variables, so the observers stay registered for the rest of
    // the test.
    const auto activation = workspace.addObserver(WorkspaceNotification::didActivateApplication,
                                                  [&](const WorkspaceEvent& e) { activated.push_back(e); });
    auto termination = workspace.addObserver(WorkspaceNotification::didTerminateApplication,
                                             [&](const WorkspaceEvent& e) { terminated.push_back(e); });

    ASSERT_TRUE(workspace.activate(first->pid));
    const auto activatedPid = [&](ProcessID pid) {
        return std::any_of(activated.begin(), activated.end(),
                           [&](const WorkspaceEvent& e) { return e.application && e.application->pid == pid; });
    };
    ASSERT_TRUE(work.runUntil([&] { return activatedPid(first->pid); }));
    // Clearing makes the next wait depend only on reports that follow the second activation.
    activated.clear();
    ASSERT_TRUE(workspace.activate(second->pid));
    ASSERT_TRUE(work.runUntil([&] { return activatedPid(second->pid); }));
    // The application activated last is frontmost.
    EXPECT_EQ(workspace.frontmostApplication()->pid, second->pid);

    kill(second->pid, SIGKILL);
    // The termination is seen only once the work queue runs it.
    ASSERT_TRUE(work.runUntil([&] { return !terminated.empty(); }));
    EXPECT_EQ(terminated[0].application->pid, second->pid);
    EXPECT_TRUE(terminated[0].application->isTerminated);
    EXPECT_EQ(terminated[0].application->localizedName, "XLogo");
    // After the kill, the application is either no longer known or marked as terminated.
    EXPECT_FALSE(workspace.runningApplication(second->pid).has_value() &&
                 !workspace.runningApplication(second->pid)->isTerminated);

    // The termination observer is cancelled before the failing activation, so nothing else is
    // recorded into terminated.
    termination.cancel();
    // Activating a pid with no application fails.
    EXPECT_FALSE(workspace.activate(999999));

    // The screen saver stands for the saver sleeping.
    std::vector<WorkspaceNotification> saver;
    std::vector<Subscription> saverObservers;
    for (const auto kind : {WorkspaceNotification::screensDidSleep, WorkspaceNotification::screensDidWake}) {
        // Each kind gets its own subscription, kept in the vector for the rest of the test.
        saverObservers.push_back(workspace.addObserver(kind, [&](const WorkspaceEvent& e) { saver.push_back(e.kind); }));
    }
    // Starting the X screen saver is expected to arrive as screensDidSleep, and resetting it as
    // screensDidWake.
    ASSERT_EQ(desktop->run({"xset", "s", "activate"}), 0);
    ASSERT_TRUE(work.runUntil([&] { return !saver.empty(); }));
    ASSERT_EQ(desktop->run({"xset", "s", "reset"}), 0);
    ASSERT_TRUE(work.runUntil([&] { return saver.size() >= 2; }));
    EXPECT_EQ(saver[0], WorkspaceNotification::screensDidSleep);
    EXPECT_EQ(saver[1], WorkspaceNotification::screensDidWake);
}

}  // namespace
}  // namespace tessaly::test

namespace tessaly::test {
namespace {

TEST_F(X11ServicesTest, LogindsSleepSignalIsSleepAndWake) {
    // A private bus stands in for the system bus.
    const auto address = desktop->startService({"dbus-daemon", "--session", "--nofork", "--print-address=3"});
    if (!address) GTEST_SKIP() << "no dbus-daemon";
    auto main = std::make_shared<X11TestExecutor>(work);
    // The workspace is given this bus address instead of the system bus.
    X11Workspace workspace(backend, main, *address);
    std::vector<WorkspaceNotification> power;
    std::vector<Subscription> powerObservers;
    for (const auto kind : {WorkspaceNotification::willSleep, WorkspaceNotification::didWake}) {
        powerObservers.push_back(workspace.addObserver(kind, [&](const WorkspaceEvent& e) { power.push_back(e.kind); }));
    }
    // Broadcasts login1's PrepareForSleep signal with one boolean argument: true means about to
    // sleep, false means woken.
    const auto signal = [&](const char* value) {
        return desktop->run({"dbus-send", "--bus=" + *address, "--type=signal", "/org/freedesktop/login1",
                             "org.freedesktop.login1.Manager.PrepareForSleep", value});
    };
    ASSERT_EQ(signal("boolean:true"), 0);
    // Each signal is awaited before the next is sent, so the order recorded is the order sent.
    ASSERT_TRUE(work.runUntil([&] { return power.size() == 1; }));
    ASSERT_EQ(signal("boolean:false"), 0);
    ASSERT_TRUE(work.runUntil([&] { return power.size() == 2; }));
    EXPECT_EQ(power[0], WorkspaceNotification::willSleep);
    EXPECT_EQ(power[1], WorkspaceNotification::didWake);
}

TEST_F(X11ServicesTest, LauncherBadgesComeFromUnityLauncherEntrySignals) {
    const auto address = desktop->startService({"dbus-daemon", "--session", "--nofork", "--print-address=3"});
    if (!address) GTEST_SKIP() << "no dbus-daemon";
    const auto apps = desktop->directory() / "data" / "applications";
    std::filesystem::create_directories(apps);
    // Only mail gets a desktop entry; chat.desktop is named in signals but has no file.
    std::ofstream(apps / "mail.desktop") << "[Desktop Entry]\nType=Application\nName=Mail\n";
    // The badges listen on the private bus and look up desktop entries in the given directories.
    X11LauncherBadges badges(*address, {apps});
    std::mutex mutex;
    std::condition_variable updated;
    int updates = 0;
    // The update count is guarded by the mutex because waitFor reads it under the same lock from
    // the test thread.
    badges.setOnUpdate([&] {
        std::lock_guard lock(mutex);
        ++updates;
        updated.notify_all();
    });
    // The URI is wrapped in single quotes so gdbus parses it as a string value; the properties map
    // is passed as given.
    const auto emit = [&](const std::string& uri, const std::string& properties) {
        // As a bus client (--address alone would send without joining the bus).
        return desktop->run({"env", "DBUS_SESSION_BUS_ADDRESS=" + *address, "gdbus", "emit", "--session",
                             "--object-path", "/", "--signal", "com.canonical.Unity.LauncherEntry.Update",
                             "'" + uri + "'", properties});
    };
    const auto waitFor = [&](int n) {
        std::unique_lock lock(mutex);
        return updated.wait_for(lock, kX11Patience, [&] { return updates >= n; });
    };
    // The dock process is this test process, which is why the tiles are asked for with getpid().
    ASSERT_EQ(badges.dockProcess(), getpid());
    ASSERT_EQ(emit("application://mail.desktop", "{'count': <int64 3>, 'count-visible': <true>}"), 0);
    ASSERT_EQ(emit("application://chat.desktop", "{'count': <int64 5>, 'count-visible': <false>}"), 0);
    // Both signals must have been taken in before the tiles are read.
    ASSERT_TRUE(waitFor(2));
    auto tiles = badges.tiles(getpid(), 0.25);
    ASSERT_EQ(tiles.size(), 2u);
    // Only mail's count is visible, so it is the one tile with a label.
    const auto mail = std::find_if(tiles.begin(), tiles.end(), [&](const DockTile& t) { return t.statusLabel.has_value(); });
    ASSERT_NE(mail, tiles.end());
    EXPECT_EQ(mail->statusLabel, "3");
    // A tile with a desktop entry points at that file's path.
    EXPECT_EQ(mail->url, (apps / "mail.desktop").string());
    // A later update changes only what it names.
    ASSERT_EQ(emit("application://chat.desktop", "{'count-visible': <true>}"), 0);
    ASSERT_TRUE(waitFor(3));
    tiles = badges.tiles(getpid(), 0.25);
    // chat keeps its earlier count of 5; the later update only turned it visible.
    EXPECT_EQ(std::count_if(tiles.begin(), tiles.end(), [](const DockTile& t) { return t.statusLabel == "5"; }), 1);
    // No other process has tiles.
    EXPECT_TRUE(badges.tiles(getpid() + 1, 0.25).empty());
}

TEST_F(X11ServicesTest, AServerThatDiesIsAFailureEverywhere) {
    auto xterm = desktop->launchXterm();
    ASSERT_TRUE(xterm);
    auto main = std::make_shared<X11TestExecutor>(work);
    // A second platform is opened on the same display, with its own backend.
    auto platform = X11Platform::open(desktop->display());
    ASSERT_TRUE(platform);
    // The services are built with only the main executor given.
    const auto services = platform->services(nullptr, main, nullptr);
    auto observer = services.accessibility->createObserver(xterm->pid);
    ASSERT_TRUE(observer);
    observer->start(std::make_shared<X11TestQueue>(work), [](const AXElement&, const std::string&) {});
    auto hotkeys = platform->makeHotkeyService(main);
    auto input = platform->makeInputMonitor();
    auto tap = input->makeMouseTap();
    ASSERT_TRUE(hotkeys && tap);
    tap->start(std::make_shared<X11TestQueue>(work), [](const MouseTapEvent&) {});
    const auto spaces =
        services.workspace->addObserver(WorkspaceNotification::activeSpaceDidChange, [](const WorkspaceEvent&) {});
    // The program hears of it once, to leave with a clear message.
    int lost = 0;
    // The handler posts to the main executor, so lost changes on the test thread when the work
    // runs; main is captured by value to keep the executor alive.
    ASSERT_TRUE(platform->backend()->setConnectionLostHandler([&, main] { main->post([&] { ++lost; }); }));
    // The server dies with the button held: that is no longer known.
    auto& x11 = desktop->connection();
    // A fake press of button 1 through XTEST. The sync makes the server handle it before the wait
    // for the backend to see the button down.
    xcb_test_fake_input(x11.get(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, x11.root(), 0, 0, XCB_NONE);
    x11.sync();
    ASSERT_TRUE(desktop->waitUntil([&] { return platform->backend()->buttons().left() == ButtonState::down; }));

    // Killing the X server itself is what ends the platform's connection.
    kill(desktop->serverPid(), SIGKILL);
    ASSERT_TRUE(X11Desktop::waitForExit(desktop->serverPid(), kX11Patience));
    // The loss is seen only once the work queue runs the posted increment.
    ASSERT_TRUE(work.runUntil([&] { return lost > 0; }));
    const AXElement w = X11Accessibility::windowElement(xterm->pid, xterm->window);
    // After the loss, each service reports failure or an empty answer instead of using the dead
    // connection.
    EXPECT_FALSE(services.accessibility->copyAttributeValue(w, "AXTitle", 0).ok());
    EXPECT_NE(services.accessibility->setAttributeValue(w, "AXPosition", Point{1, 1}, 0), AXError::success);
    EXPECT_FALSE(services.accessibility->isProcessTrusted(false));
    EXPECT_FALSE(services.windowList->copyWindowInfo(WindowListOption::all, 0).has_value());
    EXPECT_TRUE(services.displays->screens().empty());
    EXPECT_FALSE(services.workspace->frontmostApplication());
    EXPECT_FALSE(services.workspace->activate(xterm->pid));
    EXPECT_FALSE(hotkeys->registerHotKey(0x7C, 0x1800, HotKeyID{1, 1}));
    EXPECT_EQ(input->pointerLocation(), Point{});
    // A button held when the server died is reported as unknown, not as still down.
    EXPECT_EQ(platform->backend()->buttons().left(), ButtonState::unknown);
    EXPECT_FALSE(input->isLeftButtonDown());
    // Everything still shuts down in order.
    tap->invalidate();
    observer->invalidate();
    hotkeys.reset();
    work.drain();
    EXPECT_EQ(lost, 1);
}

TEST_F(X11ServicesTest, ThePlatformFillsEveryService) {
    auto platform = X11Platform::open(desktop->display());
    ASSERT_TRUE(platform);
    auto main = std::make_shared<X11TestExecutor>(work);
    // The services are built with the same main executor arguments as in the test above.
    const auto services = platform->services(nullptr, main, nullptr);
    EXPECT_TRUE(services.accessibility && services.windowList && services.displays && services.workspace &&
                services.privateSymbols && services.dockBadges && services.systemProbes && services.moveAssist &&
                services.windowHints);
    // The services hand back the very executor they were given.
    EXPECT_EQ(services.mainExecutor, main);
    EXPECT_TRUE(platform->makeInputMonitor());
    EXPECT_TRUE(platform->makeHotkeyService(main));
    EXPECT_TRUE(platform->readKeyboardLayout());
    const auto boot = services.systemProbes->kernelBootTime();
    ASSERT_TRUE(boot);
    // The boot time must exist and exceed 1.0e9.
    EXPECT_GT(*boot, 1.0e9);
    EXPECT_FALSE(services.systemProbes->stageManagerPreference());
    // Opening a display where no server runs gives no platform.
    EXPECT_FALSE(X11Platform::open(":4094"));
}

}  // namespace
}  // namespace tessaly::test
