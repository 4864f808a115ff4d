// The event reader never waits for the server on its thread, not even when
// what it keeps must be read anew: the left button after a change of the
// pointer mapping, of the input devices or a release it did not see pressed,
// the stacking order, the window manager's check window after a restart.
// Each answer is taken in its place among the events, so what the reader
// keeps stays what the server has.
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11EventLog.h"

#include <xcb/xtest.h>

#include <atomic>

namespace tessaly::test {
namespace {

using Kind = X11Event::Kind;

class X11ReaderInPlaceTest : public X11DesktopTest {
protected:
    void SetUp() override {
        X11DesktopTest::SetUp();
        if (!desktop) return;
        X11Connection& x = desktop->connection();
        mark = xcb_generate_id(x.get());
        xcb_create_window(x.get(), 0, mark, x.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        x.sync();
        const auto handler = log.handler();
        reader = X11EventReader::start(
            desktop->display(),
            [this, handler](const X11Event& event) {
                marks += event.kind == Kind::marked;
                handler(event);
            },
            mark, &buttons);
        ASSERT_TRUE(reader);
        original = desktop->pointerMapping();
    }
    void TearDown() override {
        if (desktop) {
            for (const std::uint8_t b : {1, 2, 3}) fake(XCB_BUTTON_RELEASE, b);
            if (!original.empty()) desktop->setPointerMapping(original);
        }
        reader.reset();
        X11DesktopTest::TearDown();
    }

    // Waits until the reader has handled every event the server sent
    // before this; answers how often its thread has waited for the server.
    std::uint64_t markedWaits() {
        X11Connection& x = desktop->connection();
        const int before = marks;
        xcb_change_property(x.get(), XCB_PROP_MODE_APPEND, mark, x.atoms().TESSALY_MARK, XCB_ATOM_CARDINAL, 32, 0,
                            nullptr);
        x.flush();
        EXPECT_TRUE(log.waitFor([&](const X11Event&) { return marks > before; }));
        return reader->serverWaits();
    }

    void fake(std::uint8_t type, std::uint8_t button) {
        X11Connection& x = desktop->connection();
        xcb_test_fake_input(x.get(), type, button, XCB_CURRENT_TIME, x.root(), 0, 0, XCB_NONE);
        x.flush();
    }
    bool leftBecomes(ButtonState state) {
        return desktop->waitUntil([&] { return buttons.left() == state; });
    }
    bool serverSaysLeftDown() {
        X11Connection& x = desktop->connection();
        const auto pointer = xcbReply(x.get(), xcb_query_pointer_reply, xcb_query_pointer(x.get(), x.root()));
        return pointer && (pointer->mask & XCB_BUTTON_MASK_1);
    }

    void stackAbove(xcb_window_t w, xcb_window_t sibling) {
        const std::uint32_t values[] = {sibling, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(desktop->connection().get(), w, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    }
    std::vector<xcb_window_t> serverStack() {
        X11Connection& x = desktop->connection();
        const auto tree = xcbReply(x.get(), xcb_query_tree_reply, xcb_query_tree(x.get(), x.root()));
        if (!tree) return {};
        const auto* children = xcb_query_tree_children(tree.get());
        return {children, children + xcb_query_tree_children_length(tree.get())};
    }

    X11EventLog log;
    X11ButtonState buttons;
    std::atomic<int> marks{0};
    xcb_window_t mark = kNoWindow;
    std::unique_ptr<X11EventReader> reader;
    std::vector<std::uint8_t> original;
};

TEST_F(X11ReaderInPlaceTest, WhatTheReaderReadsAgainKeepsItsPlaceAmongTheEventsWithoutARoundTrip) {
    ASSERT_GE(original.size(), 3u);
    ASSERT_TRUE(leftBecomes(ButtonState::up)) << "no XInput 2.2 raw events";
    ASSERT_EQ(markedWaits(), 0u);

    // The mapping changes while the left button is held (buttons 2 and 3
    // swap; the server refuses changes of held ones): the state is read
    // again, and the held button is in it.
    fake(XCB_BUTTON_PRESS, 1);
    ASSERT_TRUE(leftBecomes(ButtonState::down));
    auto swapped = original;
    std::swap(swapped[1], swapped[2]);
    ASSERT_TRUE(desktop->setPointerMapping(swapped));
    markedWaits();
    ASSERT_TRUE(leftBecomes(ButtonState::down));
    // Its release ends a hold only the seed knew of: read again, up.
    fake(XCB_BUTTON_RELEASE, 1);
    ASSERT_TRUE(leftBecomes(ButtonState::up));
    EXPECT_FALSE(serverSaysLeftDown());

    // Presses and releases sent right behind each change, while the reader's
    // reads are on their way: none is lost or taken twice.
    for (int round = 0; round < 20; ++round) {
        const bool endHeld = round % 2 == 0;
        fake(XCB_BUTTON_PRESS, 1);
        ASSERT_TRUE(desktop->setPointerMapping(round % 4 < 2 ? original : swapped));
        fake(XCB_BUTTON_RELEASE, 1);
        ASSERT_TRUE(desktop->setPointerMapping(round % 4 < 2 ? swapped : original));
        fake(XCB_BUTTON_PRESS, 1);
        if (!endHeld) fake(XCB_BUTTON_RELEASE, 1);
        ASSERT_EQ(serverSaysLeftDown(), endHeld);
        markedWaits();
        ASSERT_TRUE(leftBecomes(endHeld ? ButtonState::down : ButtonState::up)) << "round " << round;
        if (endHeld) fake(XCB_BUTTON_RELEASE, 1);
        ASSERT_TRUE(leftBecomes(ButtonState::up)) << "round " << round;
    }

    // A master device added and removed while the button is held: a release
    // may never come, so the reader reads the state again.
    fake(XCB_BUTTON_PRESS, 1);
    ASSERT_TRUE(leftBecomes(ButtonState::down));
    const auto added = desktop->addMaster("tessaly-test");
    ASSERT_NE(added, 0) << "the server added no master device";
    fake(XCB_BUTTON_RELEASE, 1);
    fake(XCB_BUTTON_PRESS, 1);
    markedWaits();
    ASSERT_TRUE(leftBecomes(ButtonState::down));
    desktop->removeMaster(added);
    fake(XCB_BUTTON_RELEASE, 1);
    ASSERT_TRUE(leftBecomes(ButtonState::up));
    EXPECT_FALSE(serverSaysLeftDown());

    // Popups of the test's own, restacked in bursts the moment they exist
    // (some gone again), then the lowest of them lifted to the top: the
    // reader names the window now below it as the server has it.
    std::vector<xcb_window_t> popups;
    for (int round = 0; round < 10; ++round) {
        const xcb_window_t a = desktop->showPopup(Rect(20 * round, 40, 60, 40));
        const xcb_window_t b = desktop->showPopup(Rect(20 * round + 10, 40, 60, 40));
        stackAbove(a, b);
        if (!popups.empty()) stackAbove(popups.front(), a);
        if (round % 3 == 2) {
            xcb_destroy_window(desktop->connection().get(), b);
        } else {
            popups.push_back(b);
        }
        popups.push_back(a);
    }
    xcb_circulate_window(desktop->connection().get(), XCB_CIRCULATE_RAISE_LOWEST, desktop->connection().root());
    const auto stack = serverStack();
    ASSERT_GE(stack.size(), 2u);
    markedWaits();
    const auto events = log.events();
    const auto lifted = std::find_if(events.rbegin(), events.rend(), [&](const X11Event& e) {
        return e.rootChild && e.frameWindow == stack.back() && e.restacked;
    });
    ASSERT_NE(lifted, events.rend()) << "the lift to the top was not reported";
    EXPECT_EQ(lifted->aboveSibling, stack[stack.size() - 2]) << "the reader's stacking order is out of step";

    // The window manager restarts: its new check window is watched, so its
    // end is told.
    std::string why;
    ASSERT_TRUE(desktop->restartWindowManager(why)) << why;
    const xcb_window_t check = desktop->connection().windowManagerCheckWindow();
    ASSERT_NE(check, kNoWindow);
    EXPECT_EQ(markedWaits(), 0u) << "the reader's thread waited for the server";
    X11Connection& x = desktop->connection();
    ASSERT_TRUE(desktop->waitUntil([&] {
        const auto attributes =
            xcbReply(x.get(), xcb_get_window_attributes_reply, xcb_get_window_attributes(x.get(), check));
        return attributes && (attributes->all_event_masks & XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    })) << "the new check window is not watched";
    log.clear();
    xcb_destroy_window(x.get(), check);
    EXPECT_EQ(markedWaits(), 0u) << "the reader's thread waited for the server";
    EXPECT_TRUE(log.waitFor(Kind::windowManagerChanged, kNoWindow, std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace tessaly::test
