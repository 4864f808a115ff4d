/*
 * Gives the rest of the program the X server connection that Qt's xcb platform already holds, plus
 * a handful of helpers built on it. get() answers null whenever Qt is not running on xcb, and
 * every helper then does nothing or answers empty. Property reads and writes and window-manager
 * messages name properties by string, turning them into atoms through atom(), which caches
 * interned atoms in a process-wide map under a mutex. serverTime() alone opens a second connection
 * of its own, since it must read events that Qt would otherwise consume.
 */
#include "Platform/Qt/QtX11Connection.h"

#include "Platform/X11/X11Connection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <poll.h>

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

namespace tessaly {

// True only while a Qt application exists on the xcb platform and exposes its X11 connection.
bool QtX11Connection::isAvailable() { return get() != nullptr; }

xcb_connection_t* QtX11Connection::get() {
    // A missing application object or any other platform (Wayland, offscreen) gives no connection
    // rather than a failure.
    if (!qGuiApp || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Answers kNoWindow when there is no connection or the setup lists no screen, so callers can pass
// the result straight on to helpers that check for kNoWindow.
xcb_window_t QtX11Connection::root() {
    xcb_connection_t* c = get();
    if (!c) return kNoWindow;
    // Qt opens its connection on the default screen.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : kNoWindow;
}

void QtX11Connection::flush() {
    if (xcb_connection_t* c = get()) xcb_flush(c);
}

// A round trip: the reply to a GetInputFocus request arrives only after the server has handled
// every request sent before it, so on return all earlier requests have taken effect. Its answer is
// thrown away.
void QtX11Connection::sync() {
    xcb_connection_t* c = get();
    if (!c) return;
    xcbReply(c, xcb_get_input_focus_reply, xcb_get_input_focus(c));
}

// An absent aboveSibling is passed on as kNoWindow. The flush sends the request now rather than
// when Qt next flushes, and happens only if configureWindow accepted it.
bool QtX11Connection::configure(WId window, const Rect& xPixels, std::optional<xcb_window_t> aboveSibling) {
    xcb_connection_t* c = get();
    if (!c || !configureWindow(c, static_cast<xcb_window_t>(window), xPixels, aboveSibling.value_or(kNoWindow))) {
        return false;
    }
    xcb_flush(c);
    return true;
}

std::optional<xcb_timestamp_t> QtX11Connection::serverTime() {
    if (!get()) return std::nullopt;
    // A property change on a window of a connection of our own: its
    // PropertyNotify carries the server's time. Qt reads the events of its
    // own connection, so this cannot be done there.
    const auto x = X11Connection::open(qEnvironmentVariable("DISPLAY").toStdString());
    if (!x) return std::nullopt;
    xcb_connection_t* c = x->get();
    const xcb_window_t probe = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // A 1x1 input-only window placed at -1,-1 and never mapped, listening only for property
    // changes on itself.
    xcb_create_window(c, 0, probe, x->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &mask);
    // Appending zero items still counts as a property change to the server, so it produces a
    // PropertyNotify without storing any data.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, probe, x->atoms().TESSALY_WAKE, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    xcb_flush(c);
    std::optional<xcb_timestamp_t> time;
    // At most half a second of waiting; an empty answer then means the time could not be learnt.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!time && std::chrono::steady_clock::now() < deadline) {
        // Drains every queued event before sleeping, keeping the time of the last PropertyNotify
        // seen.
        while (XEvent event{xcb_poll_for_event(c)}) {
            // The top bit of response_type marks events delivered by SendEvent; masking it off
            // matches both kinds.
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                time = reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
            }
        }
        // A broken connection will never deliver the event, so the loop stops rather than spin
        // until the deadline.
        if (time || xcb_connection_has_error(c)) break;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        // Sleeps until the connection has data or 50 ms pass, then checks the deadline again.
        poll(&p, 1, 50);
    }
    // The probe window is destroyed even when no time came back; the second connection closes when
    // x goes out of scope.
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return time;
}

std::optional<std::uint32_t> QtX11Connection::currentDesktop() {
    // An unset property, a missing root or no connection all give an empty optional.
    const auto values = cardinals(root(), "_NET_CURRENT_DESKTOP");
    if (values.empty()) return std::nullopt;
    return values.front();
}

std::optional<xcb_window_t> QtX11Connection::activeWindow() {
    const auto values = cardinals(root(), "_NET_ACTIVE_WINDOW");
    // A property holding kNoWindow means no window is active and is reported as empty, like an
    // unset property.
    if (values.empty() || values.front() == kNoWindow) return std::nullopt;
    return values.front();
}

namespace {

// Atoms live as long as the server; Qt keeps one connection for its life.
std::mutex atomsMutex;
// Maps each name to its atom; only atoms the server returned are stored, so a name that failed is
// asked again on the next call.
std::map<std::string, xcb_atom_t> knownAtoms;  // under atomsMutex

}  // namespace

// Takes the lock for the whole exchange, including the server round trips, so names are checked
// and stored in one step.
void QtX11Connection::internAtoms(const std::vector<std::string>& names) {
    xcb_connection_t* c = get();
    if (!c) return;
    std::lock_guard lock(atomsMutex);
    std::vector<std::string> unknown;
    for (const auto& name : names) {
        if (!knownAtoms.contains(name)) unknown.push_back(name);
    }
    if (unknown.empty()) return;
    // One request per unknown name, with the replies indexed like unknown; the loop below relies
    // on that order to pair names with atoms.
    const auto replies = xcbPipeline(
        c, unknown,
        [c](const std::string& name) {
            return xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
        },
        xcb_intern_atom_reply);
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        // A missing reply or XCB_ATOM_NONE leaves the name out of the cache. emplace keeps an
        // entry that another thread may already have stored.
        if (replies[i] && replies[i]->atom != XCB_ATOM_NONE) knownAtoms.emplace(unknown[i], replies[i]->atom);
    }
}

xcb_atom_t QtX11Connection::atom(const std::string& name) {
    if (!get()) return XCB_ATOM_NONE;
    // Asked for each panel made and each activation: a known name costs
    // one lookup, no allocation.
    const auto known = [&name] {
        std::lock_guard lock(atomsMutex);
        const auto it = knownAtoms.find(name);
        return it == knownAtoms.end() ? xcb_atom_t{XCB_ATOM_NONE} : it->second;
    };
    if (const xcb_atom_t atom = known(); atom != XCB_ATOM_NONE) return atom;
    internAtoms({name});
    // Still XCB_ATOM_NONE when the server could not intern the name, which callers treat as "do
    // nothing".
    return known();
}

std::vector<std::uint32_t> QtX11Connection::cardinals(xcb_window_t window, const std::string& property) {
    xcb_connection_t* c = get();
    // The atom is looked up before the connection check; atom() itself answers XCB_ATOM_NONE
    // without a connection, so the combined check below covers both.
    const xcb_atom_t name = atom(property);
    if (!c || window == kNoWindow || name == XCB_ATOM_NONE) return {};
    // Any type is accepted and at most 1024 32-bit units are read from offset 0; longer values
    // come back cut off.
    const auto reply = xcbReply(c, xcb_get_property_reply,
                                xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024));
    return propertyCardinals(reply.get());
}

// A single value is written as a one-element list through setCardinals.
void QtX11Connection::setCardinal(xcb_window_t window, const std::string& property, xcb_atom_t type,
                                  std::uint32_t value) {
    setCardinals(window, property, type, {value});
}

void QtX11Connection::setCardinals(xcb_window_t window, const std::string& property, xcb_atom_t type,
                                   const std::vector<std::uint32_t>& values) {
    xcb_connection_t* c = get();
    const xcb_atom_t name = atom(property);
    if (!c || window == kNoWindow || name == XCB_ATOM_NONE) return;
    // Replaces the whole property with the values as 32-bit items; an empty list leaves the
    // property present with no items.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, name, type, 32, static_cast<std::uint32_t>(values.size()),
                        values.data());
}

// Builds an EWMH client message about window and sends it to the root window, where the window
// manager listens with substructure-redirect.
void QtX11Connection::sendToWindowManager(xcb_window_t window, const std::string& type,
                                          std::array<std::uint32_t, 5> data) {
    xcb_connection_t* c = get();
    const xcb_atom_t name = atom(type);
    if (!c || name == XCB_ATOM_NONE) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = name;
    // All five 32-bit data slots are filled; unused ones carry whatever the caller passed,
    // normally zero.
    for (std::size_t i = 0; i < data.size(); ++i) message.data.data32[i] = data[i];
    // Sent without propagation and with the redirect and notify masks, so the window manager
    // rather than the target window receives it. Not flushed here.
    xcb_send_event(c, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

}  // namespace tessaly
