/*
 * Runs a reader on its own X connection that turns server events into X11Event values for a
 * handler. These events cover root and client structure and property changes, RandR, screen saver,
 * XFixes selection ownership and XInput raw buttons. start sends the selections and reads the
 * client list and root stacking order directly, then gives the connection to a thread that feeds
 * each event to take. The handlers share a mirror of the root's children in stacking order
 * (stack_), the set of listed clients, the client/frame maps and the sets of frames and strut
 * holders. Replies needed after start are asked for through replies_, whose callbacks run in order
 * with the events because take lets replies_ see each event before it is handled.
 */
#include "Platform/X11/X11EventReader.h"

#include "Platform/X11/X11Monitors.h"
#include "Platform/X11/X11RawInput.h"
#include "Platform/X11/X11Windows.h"

#include <xcb/randr.h>
#include <xcb/screensaver.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <iterator>

namespace tessaly {

namespace {

// Property changes on the root carry the client list, the active window and the desktops.
// Substructure notify reports every child of the root being created, configured, mapped,
// reparented or destroyed, which keeps stack_ current. Structure notify on the root itself reports
// a new screen size.
constexpr std::uint32_t kRootMask =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Property changes carry titles, states and struts. Structure notify brings the client's own map,
// unmap, configure, reparent and destroy events; handleConfigure and handleDestroy tell these
// apart by event == window.
constexpr std::uint32_t kClientMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// Reads a generic event as the specific event struct T. The caller must have checked the response
// type first, since nothing here checks it.
template <typename T>
const T& as(const xcb_generic_event_t& event) {
    return *reinterpret_cast<const T*>(&event);
}

}  // namespace

// Returns nullptr when the connection cannot be opened or the thread does not start. Every setup
// request goes out before the thread exists, so replies can be read here directly without racing
// the event loop.
std::unique_ptr<X11EventReader> X11EventReader::start(const std::string& display, Handler handler,
                                                      xcb_window_t markWindow, X11ButtonState* buttons,
                                                      const X11Connection* beside) {
    auto connection = beside ? X11Connection::open(display, *beside) : X11Connection::open(display);
    if (!connection) return nullptr;
    std::unique_ptr<X11EventReader> reader(new X11EventReader(std::move(connection), std::move(handler)));
    xcb_connection_t* c = reader->x_->get();
    // This replaces only this connection's own event mask on the root; other clients' selections
    // on the root are kept apart by the server.
    xcb_change_window_attributes(c, reader->x_->root(), XCB_CW_EVENT_MASK, &kRootMask);
    // Property changes on the mark window become marked events in handleProperty.
    if (markWindow != kNoWindow) {
        reader->markWindow_ = markWindow;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, markWindow, XCB_CW_EVENT_MASK, &mask);
    }
    // Extension event codes are offsets from first_event, so each base is stored for
    // handleExtension to compare against.
    if (const auto* randr = xcb_get_extension_data(c, &xcb_randr_id); randr && randr->present) {
        reader->hasRandr_ = true;
        reader->randrFirstEvent_ = randr->first_event;
        xcb_randr_select_input(c, reader->x_->root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    if (const auto* saver = xcb_get_extension_data(c, &xcb_screensaver_id); saver && saver->present) {
        reader->hasScreenSaver_ = true;
        reader->screenSaverFirstEvent_ = saver->first_event;
        xcb_screensaver_select_input(c, reader->x_->root(), XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    }
    if (const auto* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id); xfixes && xfixes->present) {
        // Compositing managers come and go: their selection's owner tells.
        const auto version = xcbReply(c, xcb_xfixes_query_version_reply,
                                      xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION));
        // XFixes needs a version negotiated before its other requests are used. Without a reply
        // the compositor selection is not watched, and hasXFixes_ stays false.
        if (version) {
            reader->hasXFixes_ = true;
            reader->xfixesFirstEvent_ = xfixes->first_event;
            xcb_xfixes_select_selection_input(c, reader->x_->root(), reader->x_->compositingSelection(),
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
    }
    // Without a button state, XInput and MappingNotify events are never taken apart in handle.
    if (buttons) reader->watchButtons(*buttons);
    // Synchronous: fills clients_ and the frame maps, and selects events on each client and frame
    // before any event is read.
    reader->clientsAtStart_ = reader->refreshClients();
    reader->watchWindowManager();
    // After the selection: a change in between arrives as an event too, and
    // replaying one the read already shows leaves the order as it is.
    reader->readStack();
    // Selects property changes on shown windows that are neither clients nor frames, and records
    // the root children holding struts. The result is not needed here.
    reader->watchTopLevels(reader->stack_);
    // The round trip makes the server apply every selection above before the thread starts
    // reading.
    reader->x_->sync();
    // A raw pointer is safe to capture only because the destructor calls stop, which ends the
    // thread before any member is destroyed.
    X11EventReader* r = reader.get();
    if (!reader->thread_.start(
            [r]() -> const X11Connection* {
                // This runs on the reader thread, so the round trips it waits on are counted in
                // serverWaits_.
                X11RoundTrips::countWaitsOfThisThreadIn(&r->serverWaits_);
                return r->x_.get();
            },
            [r](const xcb_generic_event_t& event) { r->take(event); },
            [r] {
                // A lost connection marks the button state lost before telling the handler, so no
                // one relies on stale button state afterwards.
                if (r->buttons_) r->buttons_->lost();
                r->publish(X11Event::Kind::connectionLost, kNoWindow);
            },
            [r] {
                // An event read while looking for a reply is handled
                // before what the reply answers, when it came before it.
                // What was asked without a reply (watching a new client)
                // goes out before the thread waits; sending may read
                // replies off the socket, and the thread would not wake
                // for those.
                do {
                    while (XEvent event = r->replies_.arrived()) r->take(*event);
                    // The flush sends what the handlers just asked for. Because flushing can pull
                    // more replies off the socket, the loop runs again while replies_ reports some
                    // ready.
                    r->x_->flush();
                } while (r->replies_.ready());
            })) {
        // The reader is destroyed here, and its destructor stops the thread and releases the
        // button state.
        return nullptr;
    }
    return reader;
}

// replies_ is built from x_->get(), so x_ must be declared before replies_ in the class for this
// initialisation order to hold.
X11EventReader::X11EventReader(std::unique_ptr<X11Connection> connection, Handler handler)
    : x_(std::move(connection)), replies_(x_->get()), handler_(std::move(handler)) {}

X11EventReader::~X11EventReader() { stop(); }

// The thread is stopped first so that no event can touch buttons_ after it has been marked lost.
void X11EventReader::stop() {
    thread_.stop();
    if (buttons_) buttons_->lost();
}

// Only called from start, before the thread runs, so the two replies below can be waited for
// directly.
void X11EventReader::watchButtons(X11ButtonState& state) {
    const auto opcode = X11RawInput::announce(*x_, true);
    // buttons_ stays empty, which makes handle ignore generic and pointer mapping events.
    if (!opcode) return;  // the state stays unknown: its readers ask the server
    inputOpcode_ = *opcode;
    buttons_.emplace(state);
    // Raw events of the devices behind the core pointer; changes of devices
    // are only reported to a selection for all of them.
    struct {
        // Laid out as xcb_input_event_mask_t followed by its mask_len (1) words of mask, the form
        // XISelectEvents expects for each device entry.
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection[] = {
        {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
         XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE},
        {{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_HIERARCHY},
    };
    // Guards against padding between the head and the mask, which would shift the second entry off
    // where the server reads it.
    static_assert(sizeof selection[0] == sizeof(xcb_input_event_mask_t) + sizeof(std::uint32_t));
    xcb_connection_t* c = x_->get();
    // Two entries: raw buttons for the master devices, and hierarchy changes for all devices.
    xcb_input_xi_select_events(c, x_->root(), 2, &selection[0].head);
    // Before the thread runs: nothing else is read meanwhile.
    const auto mapping = xcb_get_pointer_mapping(c);
    // Both requests are sent before either reply is read, so they share one round trip.
    const auto pointer = xcb_query_pointer(c, x_->root());
    // A failed request passes null, which setButtonMapping turns into an empty mapping.
    setButtonMapping(xcbReply(c, xcb_get_pointer_mapping_reply, mapping).get());
    if (const auto seed = xcbReply(c, xcb_query_pointer_reply, pointer)) {
        // Only button 1 is taken from the core state at start: held gives true.
        buttons_->seed((seed->mask & XCB_BUTTON_MASK_1) != 0);
    }
}

// Hands the mapping bytes to the button state. When the result is false, readButtonMapping asks
// the server for the pointer state.
bool X11EventReader::setButtonMapping(const xcb_get_pointer_mapping_reply_t* reply) {
    if (!reply) return buttons_->setMapping({});
    const std::uint8_t* map = xcb_get_pointer_mapping_map(reply);
    return buttons_->setMapping({map, map + xcb_get_pointer_mapping_map_length(reply)});
}

// The state hears of the change at once. The new mapping only comes with the reply.
void X11EventReader::readButtonMapping() {
    buttons_->mappingChanged();
    const auto cookie = xcb_get_pointer_mapping(x_->get());
    replies_.awaitInPlace(cookie.sequence, [this](std::vector<X11AwaitedReplies::Reply>& replies) {
        // replies[0] is null when the request failed, and setButtonMapping then passes an empty
        // mapping.
        if (!setButtonMapping(static_cast<const xcb_get_pointer_mapping_reply_t*>(replies[0].get()))) seedButtons();
    });
}

// Asks the server where button 1 stands when the tracked state cannot tell. With no reply, the
// state is left as it was.
void X11EventReader::seedButtons() {
    const auto cookie = xcb_query_pointer(x_->get(), x_->root());
    replies_.awaitInPlace(cookie.sequence, [this](std::vector<X11AwaitedReplies::Reply>& replies) {
        if (const auto* pointer = static_cast<const xcb_query_pointer_reply_t*>(replies[0].get())) {
            buttons_->seed((pointer->mask & XCB_BUTTON_MASK_1) != 0);
        }
    });
}

// Every XGE event arrives with the generic type, so events of extensions other than XInput are
// dropped by their opcode.
void X11EventReader::handleInput(const xcb_generic_event_t& event) {
    const auto& generic = as<xcb_ge_generic_event_t>(event);
    if (generic.extension != inputOpcode_) return;
    switch (generic.event_type) {
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE: {
        // Raw press and release share one layout, so one cast serves both.
        const auto& e = as<xcb_input_raw_button_press_event_t>(event);
        if (generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS) buttons_->pressed(e.sourceid, e.detail);
        else if (!buttons_->released(e.sourceid, e.detail)) seedButtons();
        return;
    }
    case XCB_INPUT_HIERARCHY:
        // A device added or removed may leave presses unmatched, so a false result re-reads the
        // pointer.
        if (!buttons_->hierarchyChanged()) seedButtons();
        return;
    default: return;
    }
}

// Builds an event with only kind, window and property set. Without a handler the event is dropped.
void X11EventReader::publish(X11Event::Kind kind, xcb_window_t window, xcb_atom_t property) {
    X11Event event;
    event.kind = kind;
    event.window = window;
    event.property = property;
    if (handler_) handler_(event);
}

// Called once at start: the check window is read synchronously through the connection.
void X11EventReader::watchWindowManager() {
    // The check window answers itself only while its window manager runs
    // (windowManagerCheckWindow); its DestroyNotify tells of the end.
    watchCheckWindow(x_->windowManagerCheckWindow());
}

// Does asynchronously what watchWindowManager does. It reads _NET_SUPPORTING_WM_CHECK on the root,
// then the same property on the window it names. For example, the root naming window 5 and window
// 5 naming 5 selects 5; window 5 naming nothing gives kNoWindow.
void X11EventReader::watchWindowManagerLater() {
    using Replies = std::vector<X11AwaitedReplies::Reply>;
    const xcb_atom_t property = x_->atoms().NET_SUPPORTING_WM_CHECK;
    const auto onRoot = x_->getProperty(x_->root(), property);
    replies_.awaitInPlace(onRoot.sequence, [this, property](Replies& named) {
        const auto check = propertyCardinal(static_cast<const xcb_get_property_reply_t*>(named[0].get()));
        // A missing or empty property clears checkWindow_, so no later DestroyNotify is taken for
        // the window manager's.
        if (!check || *check == kNoWindow) return watchCheckWindow(kNoWindow);
        const auto onSelf = x_->getProperty(*check, property);
        replies_.awaitInPlace(onSelf.sequence, [this, check = *check](Replies& self) {
            // A stale property left by a window manager that died names no
            // window that names itself.
            const auto echo = propertyCardinal(static_cast<const xcb_get_property_reply_t*>(self[0].get()));
            watchCheckWindow(echo == check ? check : kNoWindow);
        });
    });
}

// Structure notify on the check window brings its DestroyNotify, which handleDestroy compares
// against checkWindow_. kNoWindow only clears it.
void X11EventReader::watchCheckWindow(xcb_window_t check) {
    checkWindow_ = check;
    if (checkWindow_ == kNoWindow) return;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_->get(), checkWindow_, XCB_CW_EVENT_MASK, &mask);
}

// kNoWindow for a window that is no known frame. A client without a frame maps to itself.
xcb_window_t X11EventReader::clientOfFrame(xcb_window_t frame) const {
    const auto it = frameToClient_.find(frame);
    return it == frameToClient_.end() ? kNoWindow : it->second;
}

// Only used before the thread runs. The server lists the children bottom first, so stack_.front()
// is the lowest window. A failed query leaves stack_ empty.
void X11EventReader::readStack() {
    auto tree = xcbReply(x_->get(), xcb_query_tree_reply, xcb_query_tree(x_->get(), x_->root()));
    stack_.clear();
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    stack_.assign(children, children + xcb_query_tree_children_length(tree.get()));
}

// At most one query is outstanding: stackAsked_ is cleared when its answer arrives.
void X11EventReader::readStackLater() {
    // An answer on its way already shows every event handled before it.
    if (stackAsked_) return;
    stackAsked_ = true;
    const auto cookie = xcb_query_tree(x_->get(), x_->root());
    replies_.awaitInPlace(cookie.sequence, [this](std::vector<X11AwaitedReplies::Reply>& replies) {
        stackAsked_ = false;
        const auto* tree = static_cast<const xcb_query_tree_reply_t*>(replies[0].get());
        // A failed query keeps the stack built from events so far.
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        stack_.assign(children, children + xcb_query_tree_children_length(tree));
    });
}

// Filters the root children to those that are neither clients nor frames, finds which are shown,
// and selects property changes on them. Then it reads their struts. The struts result is indexed
// like unknown, and the root child of each holder goes into strutHolders_. Returns true when any
// holder was found.
bool X11EventReader::watchTopLevels(const std::vector<xcb_window_t>& rootChildren) {
    std::vector<xcb_window_t> unlisted;
    std::copy_if(rootChildren.begin(), rootChildren.end(), std::back_inserter(unlisted),
                 [this](xcb_window_t w) { return isUnknown(w); });
    std::vector<X11TopLevel> unknown;
    for (const auto& t : shownTopLevels(*x_, unlisted)) {
        // shownTopLevels may report a window other than the one given, so that window is tested
        // again.
        if (!isUnknown(t.window)) continue;
        constexpr std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x_->get(), t.window, XCB_CW_EVENT_MASK, &mask);
        unknown.push_back(t);
    }
    std::vector<xcb_window_t> windows;
    for (const auto& t : unknown) windows.push_back(t.window);
    const auto struts = readStruts(*x_, windows);
    bool any = false;
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        if (!struts[i]) continue;
        strutHolders_.insert(unknown[i].rootChild);
        any = true;
    }
    return any;
}

// A window is unknown when it is not a listed client, a watched frame, or a key of frameToClient_
// (which also holds unframed clients as their own frame).
bool X11EventReader::isUnknown(xcb_window_t window) const {
    return !clients_.count(window) && !frames_.count(window) && !frameToClient_.count(window);
}

// Three reply stages: the root child's attributes and children, then the attributes of those
// children, then two strut properties for each candidate. Only a viewable root child is looked at.
// The candidates are the root child itself and its viewable children that are still unknown.
void X11EventReader::watchShownLater(xcb_window_t rootChild) {
    // As shownTopLevels and readStruts do, one step per reply.
    using Replies = std::vector<X11AwaitedReplies::Reply>;
    xcb_connection_t* c = x_->get();
    const auto attributes = xcb_get_window_attributes(c, rootChild);
    const auto tree = xcb_query_tree(c, rootChild);
    replies_.await({attributes.sequence, tree.sequence}, [this, c, rootChild](Replies& shown) {
        const auto* a = static_cast<const xcb_get_window_attributes_reply_t*>(shown[0].get());
        const auto* t = static_cast<const xcb_query_tree_reply_t*>(shown[1].get());
        // A root child that is not viewable, or is gone, ends the chain here.
        if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) return;
        std::vector<xcb_window_t> inside;
        if (t) inside.assign(xcb_query_tree_children(t), xcb_query_tree_children(t) + xcb_query_tree_children_length(t));
        std::vector<unsigned int> sequences;
        for (const auto w : inside) sequences.push_back(xcb_get_window_attributes(c, w).sequence);
        replies_.awaitNext(std::move(sequences), [this, c, rootChild, inside](Replies& insideShown) {
            std::vector<xcb_window_t> windows;
            // i == 0 stands for the root child, whose viewability was checked above. i >= 1 stands
            // for inside[i - 1], whose reply is insideShown[i - 1].
            for (std::size_t i = 0; i <= inside.size(); ++i) {
                const xcb_window_t w = i == 0 ? rootChild : inside[i - 1];
                const auto* seen = i == 0 ? nullptr
                                          : static_cast<const xcb_get_window_attributes_reply_t*>(insideShown[i - 1].get());
                if ((i > 0 && (!seen || seen->map_state != XCB_MAP_STATE_VIEWABLE)) || !isUnknown(w)) continue;
                constexpr std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
                windows.push_back(w);
            }
            std::vector<unsigned int> struts;
            for (const auto w : windows) {
                // Two requests per window, so found[2k] is the partial strut of windows[k] and
                // found[2k + 1] its plain strut.
                struts.push_back(x_->getProperty(w, x_->atoms().NET_WM_STRUT_PARTIAL).sequence);
                struts.push_back(x_->getProperty(w, x_->atoms().NET_WM_STRUT).sequence);
            }
            replies_.awaitNext(std::move(struts), [this, rootChild](Replies& found) {
                for (std::size_t i = 0; i + 1 < found.size(); i += 2) {
                    const auto partial = static_cast<const xcb_get_property_reply_t*>(found[i].get());
                    const auto plain = static_cast<const xcb_get_property_reply_t*>(found[i + 1].get());
                    // The cardinal counts of a complete _NET_WM_STRUT_PARTIAL (12) and
                    // _NET_WM_STRUT (4). One shorter than that does not count.
                    if (propertyCardinals(partial).size() >= 12 || propertyCardinals(plain).size() >= 4) {
                        strutHolders_.insert(rootChild);
                        publish(X11Event::Kind::screenChanged, kNoWindow);
                        // One holder is enough: the root child is recorded and screenChanged is
                        // told once.
                        return;
                    }
                }
            });
        });
    });
}

// Moves window to directly above sibling in stack_ (bottom first); sibling kNoWindow puts it at
// the bottom. uncovered gets the window that stood directly below it, or kNoWindow. Returns false
// when the window is known and already stands directly above sibling. Example: {A,B,C} with
// restack(C, A) gives before = B and uncovered = B; C is erased, leaving {A,B}, and inserted after
// A, giving {A,C,B}.
bool X11EventReader::restack(xcb_window_t window, xcb_window_t sibling, xcb_window_t& uncovered) {
    const auto at = std::find(stack_.begin(), stack_.end(), window);
    const bool known = at != stack_.end();
    const auto stood = at - stack_.begin();
    const xcb_window_t before = !known || at == stack_.begin() ? kNoWindow : *(at - 1);
    uncovered = kNoWindow;
    // A window already at the bottom and moved to the bottom also ends here: before and sibling
    // are both kNoWindow.
    if (known && before == sibling) return false;
    uncovered = before;
    if (known) stack_.erase(at);
    if (sibling == kNoWindow) {
        stack_.insert(stack_.begin(), window);
        return true;
    }
    const auto above = std::find(stack_.begin(), stack_.end(), sibling);
    if (above == stack_.end()) {
        // Out of step with the server: its order is read again. Until the
        // answer is in, the sibling stands where the window stood (on top
        // for one not known either), and the window directly above it, as
        // the event says.
        readStackLater();
        // Example: {A,B,C} with restack(B, X) and X unknown: B (stood 1) is erased, leaving {A,C}.
        // X goes in at 1, giving {A,X,C}, and B right after it, giving {A,X,B,C}.
        const auto place = stack_.insert(known ? stack_.begin() + stood : stack_.end(), sibling);
        stack_.insert(place + 1, window);
        return true;
    }
    stack_.insert(above + 1, window);
    return true;
}

// The outer size counts the border on both sides: width 100 with border 2 gives 104.
void X11EventReader::configureRootChild(const xcb_configure_notify_event_t& e) {
    const Rect geometry(e.x, e.y, e.width + 2.0 * e.border_width, e.height + 2.0 * e.border_width);
    xcb_window_t uncovered = kNoWindow;
    const bool restacked = restack(e.window, e.above_sibling, uncovered);
    emitConfigured(e.window, geometry, e.border_width, e.override_redirect != 0, restacked, uncovered);
}

// A watched frame sends its own ConfigureNotify and the root sends a copy, so handleConfigure
// stores the frame's copy and drops a root copy equal to it in every field.
bool X11EventReader::handledAlready(const xcb_configure_notify_event_t& e) {
    if (!frameCopy_) return false;
    const xcb_configure_notify_event_t& f = *frameCopy_;
    const bool same = f.sequence == e.sequence && f.window == e.window && f.above_sibling == e.above_sibling &&
                      f.x == e.x && f.y == e.y && f.width == e.width && f.height == e.height &&
                      f.border_width == e.border_width && f.override_redirect == e.override_redirect;
    // Cleared on every check, so a stored copy can drop at most the one event right after it.
    frameCopy_.reset();  // the root's copy comes right after the frame's, or not at all
    return same;
}

// frameWindow is set only when the client has a known frame.
void X11EventReader::publishReparented(xcb_window_t client) {
    X11Event out;
    out.kind = X11Event::Kind::reparented;
    out.window = client;
    if (const auto f = clientToFrame_.find(client); f != clientToFrame_.end()) out.frameWindow = f->second;
    if (handler_) handler_(out);
}

void X11EventReader::publishFrameMap(xcb_window_t rootChild) {
    // A frame shown or hidden (another desktop) changes whether its client is viewable.
    if (const auto client = clientOfFrame(rootChild); client && client != rootChild) {
        publish(X11Event::Kind::frameMapChanged, client);
    } else if (!client) {
        publish(X11Event::Kind::rootChildMapChanged, rootChild);
    }
}

// The client for a frame, or the window itself when no client is known for it.
xcb_window_t X11EventReader::named(xcb_window_t rootChild) const {
    const auto client = clientOfFrame(rootChild);
    return client ? client : rootChild;
}

// A negative border (from handleCirculate) marks an event without geometry. The neighbour is
// looked up after restack, so it is the window now directly below in stack_, told both as the raw
// window and by its client's name.
void X11EventReader::emitConfigured(xcb_window_t window, const Rect& geometry, double border, bool overrideRedirect,
                                    bool restacked, xcb_window_t uncovered) {
    // A child of the root: a frame, or a window of nobody's (panels).
    X11Event out;
    const auto client = clientOfFrame(window);
    out.kind = client ? X11Event::Kind::frameChanged : X11Event::Kind::rootChildConfigured;
    out.window = client ? client : window;
    out.frameWindow = window;
    out.rootChild = true;
    out.geometry = geometry;
    out.size = geometry.size;
    out.border = border;
    out.hasGeometry = border >= 0;
    out.overrideRedirect = overrideRedirect;
    out.restacked = restacked;
    if (uncovered != kNoWindow) out.uncovered = named(uncovered);
    const auto at = std::find(stack_.begin(), stack_.end(), window);
    if (at != stack_.end() && at != stack_.begin()) {
        out.aboveSibling = *(at - 1);
        out.below = named(out.aboveSibling);
        out.belowIsClient = clientOfFrame(out.aboveSibling) != kNoWindow;
    }
    if (handler_) handler_(out);
}

// clients and frames are parallel: frames[i] is the frame of clients[i], found by frameWindows or
// findFrames. A kNoWindow frame (the walk failed) leaves the client without any mapping.
void X11EventReader::watchClients(const std::vector<xcb_window_t>& clients, const std::vector<xcb_window_t>& frames) {
    for (const auto w : clients) xcb_change_window_attributes(x_->get(), w, XCB_CW_EVENT_MASK, &kClientMask);
    constexpr std::uint32_t frameMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if (frames[i] == kNoWindow) continue;
        // A client that is its own frame is not put into frames_. insert().second selects the mask
        // once per frame.
        if (frames[i] != clients[i] && frames_.insert(frames[i]).second) {
            xcb_change_window_attributes(x_->get(), frames[i], XCB_CW_EVENT_MASK, &frameMask);
        }
        // The client's previous frame is unmapped first, so frameToClient_ never holds two frames
        // for one client.
        if (const auto old = clientToFrame_.find(clients[i]); old != clientToFrame_.end()) frameToClient_.erase(old->second);
        clientToFrame_[clients[i]] = frames[i];
        frameToClient_[frames[i]] = clients[i];
    }
}

// Returns the listed windows missing from clients_, in list order, without adding them. Clients no
// longer listed are removed from clients_ together with both frame maps. frames_ keeps their
// frames, and handleDestroy clears those.
std::vector<xcb_window_t> X11EventReader::joinedClients(const std::vector<xcb_window_t>& list) {
    std::unordered_set<xcb_window_t> now(list.begin(), list.end());
    std::vector<xcb_window_t> added;
    for (const auto w : list) {
        if (!clients_.count(w)) added.push_back(w);
    }
    for (auto it = clients_.begin(); it != clients_.end();) {
        if (now.count(*it)) {
            ++it;
            continue;
        }
        if (const auto f = clientToFrame_.find(*it); f != clientToFrame_.end()) {
            frameToClient_.erase(f->second);
            clientToFrame_.erase(f);
        }
        it = clients_.erase(it);
    }
    return added;
}

// Synchronous, for start. Returns the whole list for clientsAtStart_.
std::vector<xcb_window_t> X11EventReader::refreshClients() {
    const auto list = X11Windows(*x_).clientList();
    const auto added = joinedClients(list);
    clients_.insert(added.begin(), added.end());
    watchClients(added, X11Windows(*x_).frameWindows(added));
    return list;
}

// Asynchronous: the reply, the frame walk and a round trip each run as a callback through
// replies_.
void X11EventReader::readClientList() {
    const auto cookie = x_->getProperty(x_->root(), x_->atoms().NET_CLIENT_LIST, 65536);
    replies_.await({cookie.sequence}, [this](std::vector<X11AwaitedReplies::Reply>& replies) {
        const auto list = propertyCardinals(static_cast<const xcb_get_property_reply_t*>(replies[0].get()));
        auto added = joinedClients(list);
        // Until the frames are found, the added clients are in no set, so events about them are
        // ignored as from unknown windows.
        findFrames(added, [this, list, added](const std::vector<xcb_window_t>& frames) {
            clients_.insert(added.begin(), added.end());
            watchClients(added, frames);
            // The client list goes out before any reparented event, so handlers see the new
            // clients listed first.
            const auto tell = [this, list, added](std::vector<X11AwaitedReplies::Reply>&) {
                X11Event out;
                out.clients = list;
                if (handler_) handler_(out);
                // A window manager that restarts lists its clients anew,
                // maybe after it has framed them: a client joining stands
                // in a new frame.
                for (const auto w : added) publishReparented(w);
            };
            std::vector<X11AwaitedReplies::Reply> none;
            // With no new client there is no watch to wait for, and the list is told at once.
            if (added.empty()) return tell(none);
            // Watching before anyone hears of the client, and the server
            // has the watch in place (requests on two connections are not
            // ordered): a change made the moment it is listed is not
            // missed, where a read would have kept the client without it.
            replies_.awaitNext({xcb_get_input_focus(x_->get()).sequence}, tell);
        }, true);
    });
}

// Climbs each window's ancestors with QueryTree, one level per round trip for all windows at once,
// until the parent is the root. The last window below the root is the frame. For example, a client
// C inside P inside F, with F on the root, takes three steps and gives F. A client whose parent is
// the root is its own frame. After 32 steps, anything still climbing stays kNoWindow.
void X11EventReader::findFrames(std::vector<xcb_window_t> windows,
                                std::function<void(const std::vector<xcb_window_t>&)> found, bool next) {
    struct Walk {
        std::vector<xcb_window_t> current;  // how far up each window is
        std::vector<xcb_window_t> frames;
        std::vector<std::size_t> pending;
        int depth = 0;
    };
    auto walk = std::make_shared<Walk>();
    walk->frames.assign(windows.size(), kNoWindow);
    walk->current = std::move(windows);
    for (std::size_t i = 0; i < walk->current.size(); ++i) walk->pending.push_back(i);
    // One level for every window still on its way up, per step.
    auto step = std::make_shared<std::function<void(bool)>>();
    *step = [this, walk, found = std::move(found), weakStep = std::weak_ptr(step)](bool asNext) {
        std::vector<unsigned int> sequences;
        for (const auto i : walk->pending) sequences.push_back(xcb_query_tree(x_->get(), walk->current[i]).sequence);
        const auto use = [this, walk, found, step = weakStep.lock()](std::vector<X11AwaitedReplies::Reply>& replies) {
            std::vector<std::size_t> higher;
            for (std::size_t k = 0; k < walk->pending.size(); ++k) {
                const auto i = walk->pending[k];
                const auto* tree = static_cast<const xcb_query_tree_reply_t*>(replies[k].get());
                if (!tree) continue;  // vanished: stays 0
                // The root reached, or no parent at all: the current window is the frame.
                if (tree->parent == tree->root || tree->parent == kNoWindow) {
                    walk->frames[i] = walk->current[i];
                } else {
                    walk->current[i] = tree->parent;
                    higher.push_back(i);
                }
            }
            walk->pending = std::move(higher);
            constexpr int kMaxTreeDepth = 32;
            // depth counts completed levels. found gets frames indexed like the windows passed in.
            if (walk->pending.empty() || ++walk->depth >= kMaxTreeDepth) found(walk->frames);
            else (*step)(true);
        };
        // Only the first step may use plain await; every later step is queued with awaitNext.
        if (asNext) replies_.awaitNext(std::move(sequences), use);
        else replies_.await(std::move(sequences), use);
    };
    (*step)(next);
}

// replies_.before runs what waits on replies that came in ahead of this event, so their results
// are told before it.
void X11EventReader::take(const xcb_generic_event_t& event) {
    replies_.before(event);
    handle(event);
}

// The high bit marks an event sent with SendEvent. It is masked off for the type and passed on for
// ConfigureNotify only.
void X11EventReader::handle(const xcb_generic_event_t& event) {
    const auto type = event.response_type & 0x7f;
    if (type == 0) return;  // an error about a window that went away
    // Generic events are only taken apart when buttons are tracked. Otherwise they match no case
    // below.
    if (buttons_ && type == XCB_GE_GENERIC) {
        handleInput(event);
        return;
    }
    if (buttons_ && type == XCB_MAPPING_NOTIFY) {
        // Keyboard mapping changes are consumed and ignored.
        if (as<xcb_mapping_notify_event_t>(event).request == XCB_MAPPING_POINTER) readButtonMapping();
        return;
    }
    if (handleExtension(event, type)) return;
    switch (type) {
    case XCB_PROPERTY_NOTIFY: handleProperty(as<xcb_property_notify_event_t>(event)); return;
    case XCB_CONFIGURE_NOTIFY:
        handleConfigure(as<xcb_configure_notify_event_t>(event), (event.response_type & 0x80) != 0);
        return;
    case XCB_CIRCULATE_NOTIFY: handleCirculate(as<xcb_circulate_notify_event_t>(event)); return;
    case XCB_CREATE_NOTIFY: handleCreate(as<xcb_create_notify_event_t>(event)); return;
    case XCB_REPARENT_NOTIFY: handleReparent(as<xcb_reparent_notify_event_t>(event)); return;
    case XCB_MAP_NOTIFY: handleMap(as<xcb_map_notify_event_t>(event)); return;
    case XCB_UNMAP_NOTIFY: handleUnmap(as<xcb_unmap_notify_event_t>(event)); return;
    case XCB_DESTROY_NOTIFY: handleDestroy(as<xcb_destroy_notify_event_t>(event)); return;
    default: return;
    }
}

// The extensions' events (screens, the screen saver, the compositor's
// selection); false for any other.
bool X11EventReader::handleExtension(const xcb_generic_event_t& event, int type) {
    // A screen size change, or a CRTC or output change reported through RRNotify, both mean the
    // monitors are read again.
    if (hasRandr_ && (type == randrFirstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                      type == randrFirstEvent_ + XCB_RANDR_NOTIFY)) {
        publish(X11Event::Kind::screenChanged, kNoWindow);
        return true;
    }
    if (hasScreenSaver_ && type == screenSaverFirstEvent_ + XCB_SCREENSAVER_NOTIFY) {
        const auto& e = as<xcb_screensaver_notify_event_t>(event);
        // Cycle and disabled states are consumed without an event.
        if (e.state != XCB_SCREENSAVER_STATE_ON && e.state != XCB_SCREENSAVER_STATE_OFF) return true;
        X11Event out;
        out.kind = X11Event::Kind::screenSaverChanged;
        out.screenSaverOn = e.state == XCB_SCREENSAVER_STATE_ON;
        if (handler_) handler_(out);
        return true;
    }
    if (hasXFixes_ && type == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto& e = as<xcb_xfixes_selection_notify_event_t>(event);
        X11Event out;
        out.kind = X11Event::Kind::compositorChanged;
        // Composited only when a new owner is set. A destroyed owner window or a closed owner
        // client gives false.
        out.composited = e.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && e.owner != XCB_NONE;
        if (handler_) handler_(out);
        return true;
    }
    return false;
}

// The order of checks matters: the mark window first, then the root, then non-clients, and clients
// last.
void X11EventReader::handleProperty(const xcb_property_notify_event_t& e) {
    const xcb_window_t root = x_->root();
    const auto& a = x_->atoms();
    if (e.window == markWindow_ && markWindow_ != kNoWindow) {
        // The atom is sent as property so that catch-up marks can be told apart from plain ones.
        if (e.atom == a.TESSALY_CATCH_UP) {
            // Told in its turn: after what earlier events wait for (the
            // client list read anew, say) has been told.
            replies_.await({}, [this, atom = e.atom](std::vector<X11AwaitedReplies::Reply>&) {
                publish(X11Event::Kind::marked, kNoWindow, atom);
            });
            return;
        }
        publish(X11Event::Kind::marked, kNoWindow);
        return;
    }
    if (e.window == root) {
        if (e.atom == a.NET_CLIENT_LIST) {
            readClientList();
        } else if (e.atom == a.NET_CLIENT_LIST_STACKING) {
            publish(X11Event::Kind::stackingListChanged, kNoWindow);
        } else if (e.atom == a.NET_ACTIVE_WINDOW) {
            // Told in its turn, once the value is in: the events read
            // meanwhile need not wait for it.
            const auto cookie = x_->getProperty(root, a.NET_ACTIVE_WINDOW);
            replies_.await({cookie.sequence}, [this](std::vector<X11AwaitedReplies::Reply>& replies) {
                const auto active = propertyCardinal(static_cast<const xcb_get_property_reply_t*>(replies[0].get()));
                publish(X11Event::Kind::activeWindowChanged, active.value_or(kNoWindow));
            });
        } else if (e.atom == a.NET_CURRENT_DESKTOP) {
            publish(X11Event::Kind::currentDesktopChanged, kNoWindow);
        } else if (e.atom == a.NET_NUMBER_OF_DESKTOPS) {
            publish(X11Event::Kind::numberOfDesktopsChanged, kNoWindow);
        } else if (e.atom == a.NET_WORKAREA) {
            publish(X11Event::Kind::screenChanged, kNoWindow);
        } else if (e.atom == a.NET_SUPPORTING_WM_CHECK) {
            // The check window is re-read asynchronously, while the change is told at once.
            watchWindowManagerLater();
            publish(X11Event::Kind::windowManagerChanged, kNoWindow);
        }
        return;
    }
    const bool strut = e.atom == a.NET_WM_STRUT_PARTIAL || e.atom == a.NET_WM_STRUT;
    // Windows that are not clients only have property changes selected by watchTopLevels and
    // watchShownLater. Every other atom on them is dropped.
    if (!clients_.count(e.window)) {
        // A dock the window manager does not list (selected in watchTopLevels).
        if (strut) publish(X11Event::Kind::screenChanged, kNoWindow);
        return;
    }
    // Both the EWMH and the ICCCM name are taken as a title change.
    if (e.atom == a.NET_WM_NAME || e.atom == XCB_ATOM_WM_NAME) publish(X11Event::Kind::titleChanged, e.window);
    else if (e.atom == a.NET_WM_STATE || e.atom == a.NET_WM_ALLOWED_ACTIONS) {
        publish(X11Event::Kind::stateChanged, e.window, e.atom);
    }
    else if (e.atom == a.WM_STATE) publish(X11Event::Kind::wmStateChanged, e.window);
    else if (e.atom == a.NET_WM_DESKTOP) publish(X11Event::Kind::desktopChanged, e.window);
    else if (strut) publish(X11Event::Kind::screenChanged, kNoWindow);
    else if (e.atom == a.NET_FRAME_EXTENTS || e.atom == a.GTK_FRAME_EXTENTS) {
        publish(X11Event::Kind::frameChanged, e.window, e.atom);
    }
    else publish(X11Event::Kind::propertyChanged, e.window, e.atom);
}

// Four cases, in order: the root itself (screen size); a root child's copy through the root; a
// frame's own copy, handled and stored so the root copy is dropped; and a client's own copy.
void X11EventReader::handleConfigure(const xcb_configure_notify_event_t& e, bool synthetic) {
    const xcb_window_t root = x_->root();
    const Rect geometry(e.x, e.y, e.width + 2.0 * e.border_width, e.height + 2.0 * e.border_width);
    if (e.window == root) {
        publish(X11Event::Kind::screenChanged, kNoWindow);
        return;
    }
    if (e.event == root) {
        if (!handledAlready(e)) configureRootChild(e);
        return;
    }
    // Synthetic events are kept out of this path, since they are not matched by a root copy.
    if (e.event == e.window && !synthetic && frames_.count(e.window) &&
        std::find(stack_.begin(), stack_.end(), e.window) != stack_.end()) {
        frameCopy_ = e;
        configureRootChild(e);
        return;
    }
    if (e.event != e.window || !clients_.count(e.window)) return;
    // The client itself, resized inside its frame. An unmanaged client
    // is its own frame: reported once, through the root.
    if (clientToFrame_.count(e.window) && clientToFrame_.at(e.window) == e.window) return;
    X11Event out;
    out.kind = X11Event::Kind::frameChanged;
    out.window = e.window;
    out.frameWindow = e.window;
    out.geometry = geometry;
    // size excludes the border while geometry includes it: 100x50 with border 1 gives size 100x50
    // and geometry 102x52.
    out.size = Size{static_cast<double>(e.width), static_cast<double>(e.height)};
    out.border = e.border_width;
    out.hasGeometry = true;
    // Under ICCCM, a synthetic ConfigureNotify sent by a window manager gives root coordinates, so
    // it is flagged for the handler.
    out.synthetic = synthetic;
    if (handler_) handler_(out);
}

// Only circulations among the root's children, for windows in stack_, are tracked. Example: in
// {A,B,C}, C to the bottom moves it, and uncovered = B gives {C,A,B}. A to the top moves it with
// no uncovered window, giving {B,C,A}. C to the top is no move.
void X11EventReader::handleCirculate(const xcb_circulate_notify_event_t& e) {
    const xcb_window_t root = x_->root();
    if (e.event != root) return;
    const bool onTop = e.place == XCB_PLACE_ON_TOP;
    const auto at = std::find(stack_.begin(), stack_.end(), e.window);
    if (at == stack_.end()) return;
    const bool moved = onTop ? at + 1 != stack_.end() : at != stack_.begin();
    const xcb_window_t uncovered = moved && at != stack_.begin() ? *(at - 1) : kNoWindow;
    stack_.erase(at);
    if (onTop) stack_.push_back(e.window);
    else stack_.insert(stack_.begin(), e.window);
    // No geometry comes with a circulate, so border -1 makes hasGeometry false.
    emitConfigured(e.window, Rect(), -1, false, moved, uncovered);
}

// The duplicate check keeps a window already read by readStackLater from being pushed twice.
void X11EventReader::handleCreate(const xcb_create_notify_event_t& e) {
    const xcb_window_t root = x_->root();
    // A new child goes on top of its siblings.
    if (e.parent == root && std::find(stack_.begin(), stack_.end(), e.window) == stack_.end()) {
        stack_.push_back(e.window);
    }
}

// Through the root: a window moving onto the root goes on top, and one moving off it leaves
// stack_.
void X11EventReader::handleReparent(const xcb_reparent_notify_event_t& e) {
    const xcb_window_t root = x_->root();
    if (e.event == root) {
        const auto at = std::find(stack_.begin(), stack_.end(), e.window);
        if (e.parent == root && at == stack_.end()) stack_.push_back(e.window);
        if (e.parent != root && at != stack_.end()) stack_.erase(at);
        // A window framed by the window manager: its frame may hold a
        // dock that is never listed (i3 frames docks, override-redirect).
        if (e.parent != root && std::find(stack_.begin(), stack_.end(), e.parent) != stack_.end()) {
            framesToWatch_.insert(e.parent);
        }
        return;
    }
    // The client's own copy: its frame is found again, since a reparent can put it in a new one.
    if (e.event != e.window || !clients_.count(e.window)) return;
    findFrames({e.window}, [this, client = e.window](const std::vector<xcb_window_t>& frames) {
        // A client destroyed or dropped from the list while the walk ran is left alone.
        if (!clients_.count(client)) return;  // gone meanwhile
        watchClients({client}, frames);
        // A new frame (a window manager that started, or one that frames
        // the window anew) stands somewhere else in the stacking order.
        publishReparented(client);
    });
}

// The client's own MapNotify is told as mapped. The root's copy tells of a root child's map state.
void X11EventReader::handleMap(const xcb_map_notify_event_t& e) {
    const xcb_window_t root = x_->root();
    if (e.event == e.window && clients_.count(e.window)) {
        publish(X11Event::Kind::mapped, e.window);
    } else if (e.event == root) {
        publishFrameMap(e.window);
        // A window shown that is not a known client's frame may be a
        // dock the window manager does not list.
        const bool framed = framesToWatch_.erase(e.window) > 0;
        // Override-redirect windows are looked at only when recorded in framesToWatch_. Windows
        // already known as frames are skipped.
        if ((framed || !e.override_redirect) && !clientOfFrame(e.window)) watchShownLater(e.window);
    }
}

// A strut holder that is hidden no longer reserves space, so the screen is read again.
void X11EventReader::handleUnmap(const xcb_unmap_notify_event_t& e) {
    const xcb_window_t root = x_->root();
    if (e.event == e.window && clients_.count(e.window)) {
        publish(X11Event::Kind::unmapped, e.window);
    } else if (e.event == root) {
        publishFrameMap(e.window);
        if (strutHolders_.erase(e.window) > 0) {
            framesToWatch_.insert(e.window);  // looked at again when it shows again
            publish(X11Event::Kind::screenChanged, kNoWindow);
        }
    }
}

// A frame that is its client's own window is kept, since that client's destroy is handled below.
// clientToFrame_ is cleared only when it still points at this frame.
void X11EventReader::forgetFrame(xcb_window_t frame) {
    // The server hands a destroyed window's number to the next window made,
    // often by the same program: a window manager started again frames the
    // windows with the numbers its last run used, each new frame at first
    // 1x1 in the corner and maybe another client's. The client, back on the
    // root or reframed, is watched anew when its reparent is answered.
    const auto f = frameToClient_.find(frame);
    if (f == frameToClient_.end() || f->second == frame) return;
    if (const auto c = clientToFrame_.find(f->second); c != clientToFrame_.end() && c->second == frame) {
        clientToFrame_.erase(c);
    }
    frameToClient_.erase(f);
}

// The root's copy removes the window from every root-level set first. A strut holder gone changes
// the screen.
void X11EventReader::handleDestroy(const xcb_destroy_notify_event_t& e) {
    const xcb_window_t root = x_->root();
    if (e.event == root) {
        std::erase(stack_, e.window);
        framesToWatch_.erase(e.window);
        if (strutHolders_.erase(e.window) > 0) publish(X11Event::Kind::screenChanged, kNoWindow);
    }
    forgetFrame(e.window);
    // erase removes a frame on its first copy, so the second copy returns below on event != window
    // or goes through the checks for a client.
    if (frames_.erase(e.window) > 0) return;  // a frame's own copy or the root's, no client
    // Only clients (and the check window) get StructureNotify selected,
    // so this is a client, even when the window manager dropped it from
    // the list just before.
    if (e.event != e.window || e.window == x_->root()) return;
    // The window manager's check window destroyed means the window manager has ended.
    if (e.window == checkWindow_) {
        checkWindow_ = kNoWindow;
        publish(X11Event::Kind::windowManagerChanged, kNoWindow);
        return;
    }
    // Both maps are cleared along with the client set, so later events for a reused window number
    // find nothing stale.
    if (const auto f = clientToFrame_.find(e.window); f != clientToFrame_.end()) {
        frameToClient_.erase(f->second);
        clientToFrame_.erase(f);
    }
    clients_.erase(e.window);
    publish(X11Event::Kind::destroyed, e.window);
}

}  // namespace tessaly
