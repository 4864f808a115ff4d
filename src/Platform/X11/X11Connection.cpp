/*
 * Wraps one xcb connection and the helpers shared by the X11 backend. connect opens the socket
 * after making SIGPIPE non-fatal, then picks the requested screen. open follows it with one
 * pipelined batch that interns every listed atom, or copies the atoms from a live sibling
 * connection; the atoms must be filled before any atom-based query is used. The window-manager
 * queries all start from windowManagerCheckWindow, which keeps the last check window in an atomic.
 * The supported-atom list and the window manager's name are cached under their own mutexes, keyed
 * by the check window they were read for.
 */
#include "Platform/X11/X11Connection.h"

#include <xcb/sync.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tessaly {

// xcb_get_property_value_length counts bytes, so three 32-bit cardinals give 12 bytes and a count
// of 3. The copy is skipped for an empty value, whose data pointer need not be usable.
std::vector<std::uint32_t> propertyCardinals(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32) return {};
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4;
    std::vector<std::uint32_t> values(count);
    if (count) std::memcpy(values.data(), xcb_get_property_value(reply), count * 4);
    return values;
}

// Answers nullopt for a missing reply, a format other than 32, or an empty value.
std::optional<std::uint32_t> propertyCardinal(const xcb_get_property_reply_t* reply) {
    const auto values = propertyCardinals(reply);
    if (values.empty()) return std::nullopt;
    return values.front();
}

// The six values follow ascending mask-bit order, which is the order xcb expects. Without a
// sibling the mask leaves out the last two, so only the first four are sent.
bool configureWindow(xcb_connection_t* c, xcb_window_t window, const Rect& r, xcb_window_t sibling, bool above) {
    if (window == kNoWindow || !r.isSane()) return false;
    const Rect s = r.standardized();
    // Rounding goes through int32 so that negative coordinates keep their two's-complement bits,
    // which X reads as signed: -10.4 rounds to -10 and is sent as 0xFFFFFFF6. A width of 0.3
    // rounds to 0 and is then raised to 1.
    const auto pixel = [](double value) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value))); };
    const std::uint32_t values[] = {pixel(s.origin.x),
                                    pixel(s.origin.y),
                                    std::max<std::uint32_t>(1, pixel(s.size.width)),
                                    std::max<std::uint32_t>(1, pixel(s.size.height)),
                                    sibling,
                                    static_cast<std::uint32_t>(above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW)};
    std::uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    if (sibling != kNoWindow) mask |= XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE;
    xcb_configure_window(c, window, mask, values);
    return true;
}

namespace {

// Each Latin-1 byte is its own code point, so bytes of 0x80 and above become two UTF-8 bytes: 0xE9
// gives 0xC3 0xA9.
std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

// A write to a server that went away fails, and the connection shows the
// error, instead of ending the whole process by SIGPIPE's default: the
// program then says why it ends. A handler of our own that does nothing,
// not SIG_IGN, so that programs started from here get the default back
// when they start.
void keepProcessWhenServerGoes() {
    // call_once makes the check and the install happen once per process, even when several threads
    // connect.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        // Any disposition other than the default, whether a handler or SIG_IGN set elsewhere in
        // the program, is left as it is.
        if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGPIPE, &action, nullptr);
    });
}

}  // namespace

std::string propertyText(const xcb_get_property_reply_t* reply, xcb_atom_t utf8Atom) {
    if (!reply || reply->format != 8) return {};
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
    std::string_view raw(static_cast<const char*>(xcb_get_property_value(reply)), length);
    // A terminating NUL some clients include is not part of the title.
    if (const auto nul = raw.find('\0'); nul != std::string_view::npos) raw = raw.substr(0, nul);
    // Only STRING is converted. UTF8_STRING and any other 8-bit type are passed through byte for
    // byte.
    if (reply->type == XCB_ATOM_STRING && reply->type != utf8Atom) return latin1ToUtf8(raw);
    return std::string(raw);
}

std::vector<std::string> propertyStrings(const xcb_get_property_reply_t* reply) {
    std::vector<std::string> strings;
    if (!reply || reply->format != 8) return strings;
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
    std::string_view raw(static_cast<const char*>(xcb_get_property_value(reply)), length);
    // "xterm\0XTerm\0" gives {"xterm", "XTerm"}: a trailing NUL empties raw and ends the loop
    // without adding an empty string. Two NULs in a row do add one, and a last piece with no NUL
    // is kept.
    while (!raw.empty()) {
        const auto nul = raw.find('\0');
        strings.emplace_back(raw.substr(0, nul));
        if (nul == std::string_view::npos) break;
        raw.remove_prefix(nul + 1);
    }
    return strings;
}

// xcb_connect can hand back a connection already in error instead of null, so both cases are
// checked, and the errored one is still disconnected. A null display string makes xcb use
// $DISPLAY.
std::unique_ptr<X11Connection> X11Connection::connect(const std::string& display) {
    keepProcessWhenServerGoes();
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (!c) return nullptr;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    std::unique_ptr<X11Connection> connection(new X11Connection(c, screenNumber));
    // No such screen: the unique_ptr destroys the object, and the destructor disconnects.
    if (!connection->screen_) return nullptr;
    return connection;
}

std::unique_ptr<X11Connection> X11Connection::open(const std::string& display) {
    auto connection = connect(display);
    // Fails if any single atom could not be interned.
    if (!connection || !connection->internAll()) return nullptr;
    return connection;
}

std::unique_ptr<X11Connection> X11Connection::open(const std::string& display, const X11Connection& beside) {
    // A dead sibling may hold atoms that were never filled, so the atoms are interned afresh.
    if (!beside.isAlive()) return open(display);
    auto connection = connect(display);
    if (connection) connection->atoms_ = beside.atoms_;
    return connection;
}

void X11Connection::nameAuthorityFile() {
    if (std::getenv("XAUTHORITY")) return;
    // libXau's own default, or none without a home.
    const char* home = std::getenv("HOME");
    if (!home) return;
    ::setenv("XAUTHORITY", (std::string(home) + "/.Xauthority").c_str(), 1);
}

X11Connection::X11Connection(xcb_connection_t* c, int screenNumber) : c_(c), screenNumber_(screenNumber) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // When the server has fewer screens than screenNumber, screen_ stays null, and connect rejects
    // that connection.
    for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
    if (it.rem) {
        screen_ = it.data;
        root_ = it.data->root;
    }
}

X11Connection::~X11Connection() {
    if (c_) xcb_disconnect(c_);
}

xcb_atom_t X11Connection::compositingSelection() const {
    // The first screen's comes with the other atoms: no round trip.
    if (screenNumber_ == 0 && atoms_.NET_WM_CM_S0 != XCB_ATOM_NONE) return atoms_.NET_WM_CM_S0;
    // Screens other than 0 cost a round trip on every call.
    return internAtom("_NET_WM_CM_S" + std::to_string(screenNumber_));
}

xcb_window_t X11Connection::selectionOwner(xcb_atom_t selection) const {
    if (selection == XCB_ATOM_NONE) return kNoWindow;
    // Blocks for the reply. A failed request reads as no owner.
    const auto owner = xcbReply(c_, xcb_get_selection_owner_reply, xcb_get_selection_owner(c_, selection));
    return owner ? owner->owner : kNoWindow;
}

bool X11Connection::isComposited() const { return selectionOwner(compositingSelection()) != kNoWindow; }

bool X11Connection::internAll() {
    // Built from the same X-macro as X11Atoms, so the reply at index i belongs to the i-th member
    // assigned below.
    static constexpr std::array names = {
#define TESSALY_X11_ATOM_NAME(member, name) name,
        TESSALY_X11_ATOMS(TESSALY_X11_ATOM_NAME)
#undef TESSALY_X11_ATOM_NAME
    };
    std::vector<const char*> list(names.begin(), names.end());
    auto replies = xcbPipeline(
        c_, list,
        [this](const char* name) {
            return xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        },
        xcb_intern_atom_reply);
    std::vector<xcb_atom_t> atoms;
    for (const auto& reply : replies) {
        // A single missing reply fails the whole batch before anything is assigned, and atoms_
        // keeps XCB_ATOM_NONE everywhere.
        if (!reply) return false;
        atoms.push_back(reply->atom);
    }
    std::size_t i = 0;
#define TESSALY_X11_ATOM_ASSIGN(member, name) atoms_.member = atoms[i++];
    TESSALY_X11_ATOMS(TESSALY_X11_ATOM_ASSIGN)
#undef TESSALY_X11_ATOM_ASSIGN
    return true;
}

bool X11Connection::askToBeServedFirst() const {
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(c_, &xcb_sync_id);
    if (!sync || !sync->present) return false;
    // SYNC Initialize has to come before other SYNC requests; its reply is thrown away so nothing
    // waits for it. XCB_NONE as the client in SetPriority means this connection.
    xcb_discard_reply(c_, xcb_sync_initialize(c_, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION).sequence);
    xcb_sync_set_priority(c_, XCB_NONE, 1);  // ordinary clients keep 0
    // Sent now rather than left in the buffer until some later request.
    flush();
    return true;
}

bool X11Connection::isAlive() const { return xcb_connection_has_error(c_) == 0; }

xcb_get_property_cookie_t X11Connection::getProperty(xcb_window_t window, xcb_atom_t property,
                                                     std::uint32_t maxLength) const {
    return xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLength);
}

XReply<xcb_get_property_reply_t> X11Connection::readProperty(xcb_window_t window, xcb_atom_t property,
                                                             std::uint32_t maxLength) const {
    return xcbReply(c_, xcb_get_property_reply, getProperty(window, property, maxLength));
}

bool X11Connection::check(xcb_void_cookie_t cookie) const {
    // xcb_request_check blocks, so it is recorded like any other wait.
    X11RoundTrips::waiting();
    XError error(xcb_request_check(c_, cookie));
    // A closed connection yields no error object, so isAlive is needed to read it as failure.
    return !error && isAlive();
}

void X11Connection::sendClientMessage(xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                                      std::uint32_t d0, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                                      std::uint32_t d4) const {
    // xcb_send_event copies exactly 32 bytes from the pointer it is given.
    std::array<char, 32> buffer{};
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = d0;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    message.data.data32[3] = d3;
    message.data.data32[4] = d4;
    static_assert(sizeof(message) == 32);
    std::memcpy(buffer.data(), &message, sizeof(message));
    // With propagate set to 0, a non-root destination receives the event only if that window
    // selects it through the empty mask.
    const std::uint32_t mask = destination == root_
                                   ? XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
                                   : XCB_EVENT_MASK_NO_EVENT;
    xcb_send_event(c_, 0, destination, mask, buffer.data());
}

void X11Connection::flush() const {
    xcb_flush(c_);
    // Errors of requests flushed just now arrive later, so this drops only what had already been
    // read.
    if (discardsEvents_) discardQueuedEvents();
}

void X11Connection::sync() const {
    // GetInputFocus is the customary no-op round trip.
    xcbReply(c_, xcb_get_input_focus_reply, xcb_get_input_focus(c_));
}

void X11Connection::discardQueuedEvents() const {
    // Each event is freed as its XEvent leaves scope. Polling the queue never reads the socket, so
    // the loop ends once the queue is empty.
    while (XEvent event{xcb_poll_for_queued_event(c_)}) {
    }
}

std::string X11Connection::atomName(xcb_atom_t atom) const {
    // None is answered without a request.
    if (atom == XCB_ATOM_NONE) return {};
    auto reply = xcbReply(c_, xcb_get_atom_name_reply, xcb_get_atom_name(c_, atom));
    if (!reply) return {};
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

xcb_atom_t X11Connection::internAtom(const std::string& name, bool onlyIfExists) const {
    auto reply = xcbReply(c_, xcb_intern_atom_reply,
                          xcb_intern_atom(c_, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(name.size()),
                                          name.c_str()));
    // With onlyIfExists set, a name the server does not know answers XCB_ATOM_NONE.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string X11Connection::windowManagerName(xcb_window_t check) const {
    if (check == kNoWindow) return "";
    // A missing property or a non-8-bit one reads as "".
    return propertyText(readProperty(check, atoms_.NET_WM_NAME).get(), atoms_.UTF8_STRING);
}

std::string X11Connection::windowManagerName() const {
    const xcb_window_t check = windowManagerCheckWindow();
    if (check == kNoWindow) return "";
    std::lock_guard lock(nameMutex_);
    // A new window-manager instance has a new check window, which forces a re-read. The check
    // window is looked up outside the lock, so that round trip does not hold other callers.
    if (check != nameFor_) {
        name_ = windowManagerName(check);
        nameFor_ = check;
    }
    return name_;
}

xcb_window_t X11Connection::windowManagerCheckWindow() const {
    // Both reads in one round trip as a rule: the check window's own
    // property is asked for together with the root's, for the window found
    // last time (every move asks, so a second round trip would show).
    const xcb_window_t last = lastCheckWindow_.load();
    const auto rootCookie = getProperty(root_, atoms_.NET_SUPPORTING_WM_CHECK);
    std::optional<xcb_get_property_cookie_t> selfCookie;
    // Both requests are sent before either reply is awaited, which makes them one round trip.
    if (last != kNoWindow) selfCookie = getProperty(last, atoms_.NET_SUPPORTING_WM_CHECK);
    const auto onRoot = propertyCardinal(xcbReply(c_, xcb_get_property_reply, rootCookie).get());
    XReply<xcb_get_property_reply_t> self;
    // The reply is taken before the early return below, so no reply is left unclaimed.
    if (selfCookie) self = xcbReply(c_, xcb_get_property_reply, *selfCookie);
    if (!onRoot || *onRoot == kNoWindow) return kNoWindow;
    // On the first call last is 0, so this second read costs another round trip. Once the window
    // is stored, later calls need one.
    if (*onRoot != last) self = readProperty(*onRoot, atoms_.NET_SUPPORTING_WM_CHECK);
    // The check window names itself; a stale property left by a window
    // manager that died does not.
    const auto onSelf = propertyCardinal(self.get());
    const xcb_window_t found = onSelf && *onSelf == *onRoot ? *onRoot : kNoWindow;
    // A stale or absent check window is stored as kNoWindow, so the next call asks only the root.
    lastCheckWindow_.store(found);
    return found;
}

bool X11Connection::windowManagerSupports(xcb_atom_t atom) const {
    // The vector always holds one answer, so front is valid.
    return windowManagerSupports(std::vector<xcb_atom_t>{atom}).front();
}

std::vector<bool> X11Connection::windowManagerSupports(const std::vector<xcb_atom_t>& atoms) const {
    // Every answer stays false when no window manager is found.
    std::vector<bool> answers(atoms.size(), false);
    const auto answer = [&](const std::vector<xcb_atom_t>& supported) {
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            answers[i] = std::find(supported.begin(), supported.end(), atoms[i]) != supported.end();
        }
    };
    const xcb_window_t check = windowManagerCheckWindow();
    if (check == kNoWindow) {
        // Read each time, not kept: a window manager starting up holds the
        // selection before it has written its list.
        if (selectionOwner(internAtom("WM_S" + std::to_string(screenNumber_))) != kNoWindow) {
            const auto values = propertyCardinals(readProperty(root_, atoms_.NET_SUPPORTED, 4096).get());
            answer(std::vector<xcb_atom_t>(values.begin(), values.end()));
        }
        return answers;
    }
    std::lock_guard lock(supportedMutex_);
    if (check != supportedFor_) {
        // 4096 is counted in 32-bit units, which is enough for long supported lists.
        const auto values = propertyCardinals(readProperty(root_, atoms_.NET_SUPPORTED, 4096).get());
        supported_.assign(values.begin(), values.end());
        supportedFor_ = check;
    }
    answer(supported_);
    return answers;
}

}  // namespace tessaly
