/*
 * Holds what has been read about the window manager's clients: the client list, the active window,
 * the stacking order, and per window its pid, extents, margins, gravity, size, size hints and
 * client geometry. One mutex guards it all, and nothing is served while it is inactive. Each event
 * that makes something stale bumps generation_ and stamps what it spoils. A reader takes the
 * generation first (lookup or generation), reads the server, then hands that generation to a
 * remember call. That call keeps the value only if nothing it depends on was stamped later and the
 * window is still a client. Size requests are followed by marks, configure events move the kept
 * geometry in place, and minimize and restore are tracked by deadlines of their own.
 */
#include "Platform/X11/X11WindowCache.h"

#include <algorithm>

namespace tessaly {

void X11WindowCache::setStarter(std::function<void()> startWatching) { startWatching_ = std::move(startWatching); }

void X11WindowCache::setMarker(std::function<void()> sendMark) { sendMark_ = std::move(sendMark); }

void X11WindowCache::marked() {
    std::lock_guard lock(mutex_);
    ++marksSeen_;
}

// Numbers count up from 1, and the send happens under mutex_, so numbers follow the order the
// marks go out. A return of 0 means no marker is set and nothing was sent.
std::uint64_t X11WindowCache::mark() {
    std::lock_guard lock(mutex_);
    if (!sendMark_) return 0;
    sendMark_();
    return ++marksSent_;
}

std::uint64_t X11WindowCache::marksSeen() const {
    std::lock_guard lock(mutex_);
    return marksSeen_;
}

void X11WindowCache::activate() {
    // exchange returns the earlier value, so only the first call that finds the cache inactive
    // runs the starter.
    if (active_.load() || startAsked_.exchange(true)) return;
    if (startWatching_) startWatching_();
}

void X11WindowCache::deactivate() {
    std::lock_guard lock(mutex_);
    active_.store(false);
    // Stamping membership and window-manager change makes every remember begun before this fail
    // mayRemember.
    membershipChangedAt_ = windowManagerChangedAt_ = ++generation_;
    clients_.clear();
    clientList_.clear();
    activeWindow_.reset();
    stackingList_.reset();
    entries_.clear();
    moveResize_.reset();
}

std::optional<std::vector<xcb_window_t>> X11WindowCache::clientList() const {
    // nullopt means nothing is kept, which is not the same as a kept empty list.
    if (!keepsClients_.load()) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!active_.load()) return std::nullopt;
    return clientList_;
}

std::optional<xcb_window_t> X11WindowCache::activeWindow() const {
    if (!keepsClients_.load()) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!active_.load()) return std::nullopt;
    return activeWindow_;
}

void X11WindowCache::rememberActiveWindow(Generation since, xcb_window_t window) {
    std::lock_guard lock(mutex_);
    // Example: a read begun at generation 7 and an activeWindowChanged stamped at 8 give 7 < 8, so
    // the read's window is dropped and the event's stays.
    if (active_.load() && since >= activeChangedAt_) activeWindow_ = window;
}

std::optional<std::vector<xcb_window_t>> X11WindowCache::stackingList() const {
    if (!keepsClients_.load()) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!active_.load()) return std::nullopt;
    return stackingList_;
}

void X11WindowCache::rememberStackingList(Generation since, const std::vector<xcb_window_t>& list) {
    std::lock_guard lock(mutex_);
    if (active_.load() && since >= stackingChangedAt_) stackingList_ = list;
}

void X11WindowCache::stackingListChanged() {
    std::lock_guard lock(mutex_);
    stackingChangedAt_ = ++generation_;
    // Until a read begun after this is remembered, stackingList() gives nullopt.
    stackingList_.reset();
}

void X11WindowCache::activeWindowChanged(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    activeChangedAt_ = ++generation_;
    // The event names the new window, so it is stored at once; the stamp stops an older read from
    // overwriting it.
    activeWindow_ = window;
}

X11WindowCache::Lookup X11WindowCache::lookup(xcb_window_t window) const {
    Lookup found;
    std::lock_guard lock(mutex_);
    // The generation is filled in even while inactive, so the caller always has a value to pass
    // back as `since`.
    found.generation = generation_;
    if (!active_.load()) return found;
    found.moveResize = moveResize_;
    found.movesKeepSize = movesKeepSize_;
    if (const auto it = entries_.find(window); it != entries_.end()) {
        found.known = true;
        found.pid = it->second.pid;
        found.extents = it->second.extents;
        // True when the extents came from rememberExtents rather than rememberMeasuredExtents.
        found.extentsPublished = !it->second.extentsMeasured;
        found.clientBorder = it->second.clientBorder;
        found.margins = it->second.margins;
        found.restingMargins = it->second.restingMargins;
        found.staticGravity = it->second.staticGravity;
        const auto& asked = it->second.asked;
        // Example: with the ask's `until` at 10.5, the asked size is reported at 10.2; at 10.6 the
        // last reported size is used again.
        found.sizeAsked = asked && asked->until > clock_.monotonic();
        found.size = found.sizeAsked ? asked->size : it->second.size;
        found.maximized = it->second.maximized;
    }
    return found;
}

X11WindowCache::Generation X11WindowCache::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

bool X11WindowCache::mayRemember(Generation since, Generation lastReport, xcb_window_t window) const {
    // The caller holds mutex_. kNoWindow skips the client check for facts about the window manager
    // as a whole.
    return active_.load() && since >= lastReport && (window == kNoWindow || clients_.count(window));
}

void X11WindowCache::rememberPid(Generation since, xcb_window_t window, ProcessID pid) {
    std::lock_guard lock(mutex_);
    // The pid is checked only against membership changes, so reports on the window's geometry do
    // not spoil a pid read.
    if (mayRemember(since, membershipChangedAt_, window)) entries_[window].pid = pid;
}

X11WindowCache::Generation X11WindowCache::reportedAt(xcb_window_t window) const {
    const auto it = entries_.find(window);
    // The caller holds mutex_. Example: membership stamped at 5 and the window last reported at 9
    // give 9, so a read begun at 8 is dropped.
    return std::max(membershipChangedAt_, it == entries_.end() ? Generation{0} : it->second.reportedAt);
}

void X11WindowCache::rememberExtents(Generation since, xcb_window_t window, const X11FrameExtents& extents) {
    std::lock_guard lock(mutex_);
    if (!mayRemember(since, reportedAt(window), window)) return;
    auto& entry = entries_[window];
    entry.extents = extents;
    entry.extentsMeasured = false;
}

void X11WindowCache::rememberMeasuredExtents(Generation since, xcb_window_t window, const X11FrameExtents& extents,
                                             double clientBorder) {
    std::lock_guard lock(mutex_);
    if (!mayRemember(since, reportedAt(window), window)) return;
    auto& entry = entries_[window];
    entry.extents = extents;
    entry.extentsMeasured = true;
    entry.clientBorder = clientBorder;
}

void X11WindowCache::rememberMargins(Generation since, xcb_window_t window, const X11FrameExtents& margins) {
    std::lock_guard lock(mutex_);
    if (!mayRemember(since, reportedAt(window), window)) return;
    Entry& entry = entries_[window];
    entry.margins = margins;
    // Zero margins replace margins but leave restingMargins alone, so restingMargins keeps the
    // last nonzero margins seen.
    if (!(margins == X11FrameExtents{})) entry.restingMargins = margins;
}

void X11WindowCache::rememberGravity(Generation since, xcb_window_t window, bool staticGravity) {
    std::lock_guard lock(mutex_);
    if (mayRemember(since, reportedAt(window), window)) entries_[window].staticGravity = staticGravity;
}

void X11WindowCache::rememberSize(Generation since, xcb_window_t window, Size size) {
    std::lock_guard lock(mutex_);
    if (!mayRemember(since, reportedAt(window), window)) return;
    entries_[window].sizeReported(size, marksSeen_);
}

// Stamping reportedAt drops any read begun before the request. The mark's number is stored before
// the mark is sent, so once marked() has counted it, the reports that follow came after the
// request.
void X11WindowCache::sizeRequested(xcb_window_t window, Size size) {
    std::lock_guard lock(mutex_);
    if (!active_.load() || !clients_.count(window)) return;
    auto& entry = entries_[window];
    // Without a marker (no reader to see one) every later report counts.
    const std::uint64_t mark = sendMark_ ? ++marksSent_ : marksSeen_;
    entry.asked = Entry::AskedSize{size, mark, clock_.monotonic() + kSizeAnswerPatience};
    entry.reportedAt = ++generation_;  // a read begun before this is older
    if (sendMark_) sendMark_();
}

void X11WindowCache::Entry::sizeReported(Size reported, std::uint64_t marksSeen) {
    size = reported;
    // Example: an ask with mark 4 stays while marksSeen is 3, even if the sizes match; at 4 with
    // the same size it is cleared. A different size keeps the ask until its patience runs out.
    if (asked && asked->mark <= marksSeen && asked->size == reported) asked.reset();
}

X11WindowCache::Entry* X11WindowCache::reported(xcb_window_t window) {
    // The caller holds mutex_. generation_ is bumped even for windows that are not clients; those
    // get no entry and give nullptr.
    ++generation_;
    if (!clients_.count(window)) return nullptr;
    auto& entry = entries_[window];
    entry.reportedAt = generation_;
    return &entry;
}

void X11WindowCache::configured(xcb_window_t window, Size size, bool synthetic, const Rect& inParent, double border) {
    std::lock_guard lock(mutex_);
    Entry* entry = reported(window);
    if (!entry) return;
    entry->sizeReported(size, marksSeen_);
    if (synthetic) return;  // the frame's own ConfigureNotify tells where it went
    // Only measured extents are dropped. Extents from rememberExtents stay.
    if (entry->extentsMeasured) entry->extents.reset();
    auto& client = entry->client;
    if (!client) return;
    if (client->frameWindow == window) {  // not reparented: its ConfigureNotify is a root child's
        client.reset();
        return;
    }
    // Where its parent's interior lies (the frame's, or the window one level
    // further in that holds it) stays put; the client sits anew in it.
    const Point interior{client->clientFrame.origin.x - client->inParent.x,
                         client->clientFrame.origin.y - client->inParent.y};
    const bool resized = size != client->clientFrame.size;
    client->inParent = Point{inParent.origin.x + border, inParent.origin.y + border};
    client->border = border;
    client->placeClient(Rect(interior.x + client->inParent.x, interior.y + client->inParent.y, size.width,
                             size.height));
    // A client that reports isBeingLetGo is dropped. Otherwise this report counts toward awaited.
    if (client->isBeingLetGo()) client.reset();
    else entry->reported(Entry::Side::client, resized);
}

void X11WindowCache::frameConfigured(xcb_window_t window, xcb_window_t frameWindow, const Rect& outer, double border) {
    std::lock_guard lock(mutex_);
    Entry* entry = reported(window);
    if (!entry) return;
    // Not reparented (metacity and marco leave undecorated windows so):
    // this is the client's own ConfigureNotify, the only one it sends, and
    // its size must be kept as from configured().
    if (frameWindow == window) {
        // Example: an outer 204x104 with border 2 records the size 200x100.
        entry->sizeReported(Size{outer.size.width - 2 * border, outer.size.height - 2 * border}, marksSeen_);
    }
    if (!entry->client) return;
    auto& client = entry->client;
    const bool resized = outer.size != client->frameBounds.size;
    // A different frame window means the kept client no longer matches, so it is dropped.
    if (client->frameWindow != frameWindow) {
        client.reset();
    } else if (frameWindow == window) {
        // Not reparented: the client itself, its border outside.
        client->border = border;
        client->placeClient(Rect(outer.origin.x + border, outer.origin.y + border, outer.size.width - 2 * border,
                                 outer.size.height - 2 * border));
    } else if (client->parentIsFrame) {
        client->frameBounds = outer;
        client->placeClient(Rect(outer.origin.x + border + client->inParent.x,
                                 outer.origin.y + border + client->inParent.y, client->clientFrame.size.width,
                                 client->clientFrame.size.height));
        // A client that reports isBeingFramed after moving is dropped instead of counted.
        if (client->isBeingFramed()) client.reset();
        else entry->reported(Entry::Side::frame, resized);
    } else if (!client->frameBounds.contains(client->clientFrame)) {
        // Read while the window manager moved it: the client where it was,
        // its frame where it went. Where the client sits in its frame is
        // not known; the next read asks.
        client.reset();
    } else {
        // Nested deeper (icewm holds the client in a window of its own
        // inside the frame): what it holds keeps its place in the frame.
        const double dx = outer.origin.x - client->frameBounds.origin.x;
        // Example: frame origin (50,50) moving to (70,40) gives dx 20 and dy -10, and the client
        // moves by the same amounts.
        const double dy = outer.origin.y - client->frameBounds.origin.y;
        client->frameBounds = outer;
        client->placeClient(Rect(client->clientFrame.origin.x + dx, client->clientFrame.origin.y + dy,
                                 client->clientFrame.size.width, client->clientFrame.size.height));
        entry->reported(Entry::Side::frame, resized);
    }
}

void X11WindowCache::Entry::reported(Side side, bool resized) {
    // This side's report was awaited: both came (the size it tells may be
    // the one a read kept already). Else a resize awaits the other side's.
    if (awaited == side) awaited.reset();
    else if (resized) awaited = side == Side::client ? Side::frame : Side::client;
}

void X11WindowCache::Entry::forgetClient() {
    // Only geometry and size hints go; the pid, extents, margins, gravity and size stay.
    client.reset();
    awaited.reset();
    sizeHints.reset();
}

void X11WindowCache::clientChanged(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    if (Entry* entry = reported(window)) entry->forgetClient();
}

void X11WindowCache::allClientsChanged() {
    std::lock_guard lock(mutex_);
    // Each entry also loses its client geometry and size hints.
    membershipChangedAt_ = ++generation_;  // no fill begun before is kept
    for (auto& [window, entry] : entries_) entry.forgetClient();
}

template <class T>
T X11WindowCache::keptOfClient(xcb_window_t window, T Entry::*field) const {
    // T is itself an optional. For sizeHints, an empty outer value means nothing is kept, and an
    // empty inner value means the hints were read and are absent.
    if (!keepsClients_.load()) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!active_.load()) return std::nullopt;
    const auto it = entries_.find(window);
    if (it == entries_.end()) return std::nullopt;
    return it->second.*field;
}

std::optional<std::optional<SizeHints>> X11WindowCache::sizeHints(xcb_window_t window) const {
    return keptOfClient(window, &Entry::sizeHints);
}

void X11WindowCache::rememberSizeHints(Generation since, xcb_window_t window, const std::optional<SizeHints>& hints) {
    if (!keepsClients_.load()) return;
    std::lock_guard lock(mutex_);
    if (mayRemember(since, reportedAt(window), window)) entries_[window].sizeHints = hints;
}

void X11WindowCache::setKeepsClients(bool keeps) {
    keepsClients_.store(keeps);
    // Turning keeping off forgets all client data and stamps membership, so reads under way are
    // dropped.
    if (!keeps) allClientsChanged();
}

const std::optional<X11WindowInfo>* X11WindowCache::wholeClient(xcb_window_t window) const {
    const auto it = entries_.find(window);
    // The caller holds mutex_. A pointer to an empty optional means the window has an entry but no
    // client is held.
    if (!keepsClients_.load() || !active_.load() || it == entries_.end() || it->second.awaited) return nullptr;
    return &it->second.client;
}

std::optional<X11WindowInfo> X11WindowCache::client(xcb_window_t window) const {
    std::lock_guard lock(mutex_);
    const auto* kept = wholeClient(window);
    return kept ? *kept : std::nullopt;
}

bool X11WindowCache::holdsClient(xcb_window_t window) const {
    std::lock_guard lock(mutex_);
    const auto* kept = wholeClient(window);
    return kept && kept->has_value();
}

std::optional<xcb_window_t> X11WindowCache::frameWindow(xcb_window_t window) const {
    std::lock_guard lock(mutex_);
    const auto* kept = wholeClient(window);
    if (!kept || !kept->has_value()) return std::nullopt;
    return (*kept)->frameWindow;
}

bool X11WindowCache::watches(xcb_window_t window) const {
    if (!keepsClients_.load()) return false;
    std::lock_guard lock(mutex_);
    return active_.load() && clients_.contains(window);
}

void X11WindowCache::rememberClient(Generation since, const X11WindowInfo& info) {
    if (!keepsClients_.load()) return;
    std::lock_guard lock(mutex_);
    // Kept only if nothing was reported on this window since the read began. awaited is left as it
    // is.
    if (!mayRemember(since, reportedAt(info.window), info.window)) return;
    auto& entry = entries_[info.window];
    entry.client = info;
    // Read between the reports of a resize, the window manager may have
    // sized one side and not yet the other: the other side's report still
    // comes and mends it.
}

void X11WindowCache::rememberMoveResize(Generation since, bool supported, bool keepsSize) {
    std::lock_guard lock(mutex_);
    // Checked against windowManagerChangedAt_ alone, with kNoWindow skipping the client check.
    if (!mayRemember(since, windowManagerChangedAt_, kNoWindow)) return;
    moveResize_ = supported;
    movesKeepSize_ = keepsSize;
}

void X11WindowCache::rememberMaximized(Generation since, xcb_window_t window, bool maximized) {
    std::lock_guard lock(mutex_);
    if (mayRemember(since, reportedAt(window), window)) entries_[window].maximized = maximized;
}

void X11WindowCache::stateChanged(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    if (Entry* entry = reported(window)) {
        // Extents, margins and size hints are kept; only the maximized state and client geometry
        // go.
        entry->maximized.reset();
        entry->client.reset();
        entry->awaited.reset();
    }
}

void X11WindowCache::watching(const std::vector<xcb_window_t>& clients) {
    std::lock_guard lock(mutex_);
    membershipChangedAt_ = windowManagerChangedAt_ = ++generation_;
    clients_ = {clients.begin(), clients.end()};
    clientList_ = clients;
    // Stamping active and stacking with the same generation drops reads of them begun before
    // watching started.
    activeChangedAt_ = stackingChangedAt_ = generation_;
    activeWindow_.reset();
    stackingList_.reset();
    entries_.clear();
    moveResize_.reset();
    // Set last, so the lock-free check in activate sees true only once the fresh state is in
    // place.
    active_.store(true);
}

void X11WindowCache::clientsChanged(const std::vector<xcb_window_t>& clients) {
    std::lock_guard lock(mutex_);
    // The list is replaced either way, so its order always follows the latest report.
    clientList_ = clients;
    // Some window managers (metacity, marco) write the list anew with
    // every restack: the same clients in another order, or in the same one.
    // No window came or went, so the fills under way stay good.
    std::unordered_set<xcb_window_t> listed(clients.begin(), clients.end());
    if (listed == clients_) return;
    membershipChangedAt_ = ++generation_;
    clients_ = std::move(listed);
    // Entries of clients still listed are kept; only those of windows gone are erased.
    std::erase_if(entries_, [this](const auto& entry) { return !clients_.count(entry.first); });
}

void X11WindowCache::destroyed(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    // A membership stamp spoils every remember under way, not just this window's.
    membershipChangedAt_ = ++generation_;
    clients_.erase(window);
    std::erase(clientList_, window);
    entries_.erase(window);
    minimizing_.erase(window);
    deferredRestores_.erase(window);
}

namespace {

// Whether `window` has an entry in `deadlines` that has not run out (one
// that has is dropped).
bool pending(std::unordered_map<xcb_window_t, std::chrono::steady_clock::time_point>& deadlines, xcb_window_t window) {
    // Expired deadlines are erased as a side effect; a deadline equal to now still counts as
    // pending.
    const auto it = deadlines.find(window);
    if (it == deadlines.end()) return false;
    if (it->second >= std::chrono::steady_clock::now()) return true;
    deadlines.erase(it);
    return false;
}

}  // namespace

void X11WindowCache::minimizeSent(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    minimizing_[window] = std::chrono::steady_clock::now() + kMinimizePatience;
    // A new minimize cancels any restore held back for the window.
    deferredRestores_.erase(window);
}

bool X11WindowCache::deferRestore(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    // Defers only while a minimize sent less than kMinimizePatience ago is pending; the restore
    // then gets a deadline of its own.
    if (!active_.load() || !pending(minimizing_, window)) return false;
    deferredRestores_[window] = std::chrono::steady_clock::now() + kMinimizePatience;
    return true;
}

bool X11WindowCache::restoreWaiting(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    return pending(deferredRestores_, window);
}

bool X11WindowCache::takeDeferredRestore(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    const bool waiting = pending(deferredRestores_, window);
    // The restore is always erased. The minimize is erased only when the restore was still due,
    // which is what the return value tells.
    deferredRestores_.erase(window);
    if (waiting) minimizing_.erase(window);
    return waiting;
}

void X11WindowCache::extentsChanged(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    if (Entry* entry = reported(window)) {
        // restingMargins is not cleared, so the last nonzero margins survive a change of extents.
        entry->extents.reset();
        entry->margins.reset();
        entry->client.reset();
        entry->awaited.reset();
    }
}

void X11WindowCache::normalHintsChanged(xcb_window_t window) {
    std::lock_guard lock(mutex_);
    if (Entry* entry = reported(window)) {
        entry->staticGravity.reset();
        // Gravity and all client data go; extents and margins stay.
        entry->forgetClient();
    }
}

void X11WindowCache::windowManagerChanged() {
    std::lock_guard lock(mutex_);
    // activeChangedAt_ is not stamped, so the kept active window survives a change of window
    // manager.
    windowManagerChangedAt_ = membershipChangedAt_ = stackingChangedAt_ = ++generation_;
    stackingList_.reset();
    moveResize_.reset();
    for (auto& [window, entry] : entries_) entry.forgetClient();
}

}  // namespace tessaly
