#include "Platform/X11/X11Backend.h"

#include "Platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace tessaly {

std::shared_ptr<X11Backend> X11Backend::open(const std::string& display) {
    std::string name = display;
    if (name.empty()) {
        const char* env = std::getenv("DISPLAY");
        name = env ? env : "";
    }
    auto connection = X11Connection::open(name);
    if (!connection) return nullptr;
    return std::shared_ptr<X11Backend>(new X11Backend(name, std::move(connection)));
}

X11Backend::X11Backend(std::string display, std::unique_ptr<X11Connection> connection)
    : display_(std::move(display)), x_(std::move(connection)), windows_(*x_, &cache_, &held_) {
    x_->setDiscardsEvents(true);
    // Members' moves leave on this connection the moment the active one's
    // frame lands; served first, they do not queue behind the requests our
    // own bars cause in Qt, nor behind clients repainting what the move
    // uncovered.
    x_->askToBeServedFirst();
    cache_.setStarter([this] {
        std::lock_guard lock(dispatchMutex_);
        startReader();
    });
}

X11Backend::~X11Backend() {
    std::unique_ptr<X11EventReader> reader;
    {
        std::lock_guard lock(dispatchMutex_);
        handlers_.clear();
        // The reader may be in the middle of an event that posts work: that
        // must not start another reader, which nothing would stop.
        closing_ = true;
        reader = std::move(reader_);
        postTo_.store(nullptr);
    }
    reader.reset();  // joins outside the lock: the thread may be waiting for it
}

bool X11Backend::startReader() {
    if (closing_) return false;
    if (reader_) return true;
    if (markWindow_ == kNoWindow) {
        // A window of ours that nobody else looks at, never mapped.
        xcb_connection_t* c = x_->get();
        markWindow_ = xcb_generate_id(c);
        xcb_create_window(c, 0, markWindow_, x_->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        x_->flush();
        cache_.setMarker([this] {
            xcb_change_property(x_->get(), XCB_PROP_MODE_APPEND, markWindow_, x_->atoms().TESSALY_MARK,
                                XCB_ATOM_CARDINAL, 32, 0, nullptr);
        });
    }
    reader_ = X11EventReader::start(display_, [this](const X11Event& event) { dispatch(event); }, markWindow_,
                                    &buttons_, x_.get());
    if (!reader_) return false;
    postTo_.store(reader_.get());
    reporting_.store(true);
    // Events wait for dispatchMutex_, so none is missed in between.
    cache_.watching(reader_->clientsAtStart());
    return true;
}

std::uint64_t X11Backend::readerWaits() {
    std::lock_guard lock(dispatchMutex_);
    return reader_ ? reader_->serverWaits() : 0;
}

bool X11Backend::startWatching() {
    {
        std::lock_guard lock(dispatchMutex_);
        if (!startReader()) return false;
    }
    // Every client read into memory once, and the monitors after them
    // (their struts are the clients'): the first look at the desktop
    // answers from there.
    windows_.read(windows_.clientList());
    monitors();
    return true;
}

std::vector<X11Monitor> X11Backend::monitors() const {
    // Kept only while the reader runs: asking starts it (before the lock,
    // as the start takes dispatchMutex_, under which handlers ask).
    if (X11WindowCache* cache = windows_.cache()) cache->activate();
    std::lock_guard lock(monitorsMutex_);
    const std::uint64_t before = screenReports_.load();
    if (monitors_ && monitorsAt_ == before && reporting_.load()) return *monitors_;
    auto now = X11Monitors(*x_, &windows_).monitors();
    // A report that came in meanwhile may have been read or not.
    if (reporting_.load() && screenReports_.load() == before) {
        monitors_ = now;
        monitorsAt_ = before;
    }
    return now;
}

Subscription X11Backend::subscribe(X11EventReader::Handler handler, Precedence precedence) {
    std::lock_guard lock(dispatchMutex_);
    if (!startReader()) return {};
    // Handlers run by id: those that go first take ids below every other's.
    constexpr std::uint64_t kNormalIds = std::uint64_t{1} << 32;
    const std::uint64_t id =
        precedence == Precedence::first ? nextFirstSubscription_++ : kNormalIds + nextSubscription_++;
    handlers_.emplace(id, std::move(handler));
    return Subscription([alive = lifetime_.watch(), this, id] {
        if (alive.expired()) return;
        std::lock_guard relock(dispatchMutex_);
        handlers_.erase(id);
    });
}

// One subscriber's handler placed event by event (see subscribeInTurn). The
// reader hands it each event under dispatchMutex_; the work queue is serial,
// so what waits there runs in order, and an event for the reader's thread
// goes there too while any waits.
class X11Backend::InTurn : public std::enable_shared_from_this<InTurn> {
public:
    InTurn(Placement place, X11EventReader::Handler handler)
        : place_(std::move(place)), handler_(std::make_shared<const X11EventReader::Handler>(std::move(handler))) {}

    // On the reader's thread, under dispatchMutex_ (which guards `work`).
    void hand(const X11Event& event, DispatchQueue* work) {
        const Turn turn = place_(event);
        if (turn == Turn::skip) return;
        if (!work || (turn == Turn::reader && waiting_.load() == 0)) {
            run(event);
            return;
        }
        waiting_.fetch_add(1);
        work->async([self = shared_from_this(), event] {
            self->run(event);
            self->waiting_.fetch_sub(1);  // after the handler is done: the reader's thread may run the next
        });
    }

    // Waits for a handler running elsewhere; from inside the handler it
    // returns at once (the mutex is recursive).
    void end() {
        std::lock_guard lock(running_);
        handler_.reset();
    }

private:
    void run(const X11Event& event) {
        std::lock_guard lock(running_);
        const auto handler = handler_;  // a copy: ending inside must not destroy it mid-call
        if (handler) (*handler)(event);
    }

    const Placement place_;
    std::recursive_mutex running_;  // held while the handler runs
    std::shared_ptr<const X11EventReader::Handler> handler_;  // under running_; null once ended
    std::atomic<unsigned> waiting_{0};  // events handed to the work queue and not handled yet
};

Subscription X11Backend::subscribeInTurn(Placement place, X11EventReader::Handler handler) {
    const auto turn = std::make_shared<InTurn>(std::move(place), std::move(handler));
    Subscription subscription = subscribe([this, turn](const X11Event& event) { turn->hand(event, work_.get()); });
    if (!subscription) return {};
    // Unsubscribed first (no event is handed over after that), then ended
    // outside dispatchMutex_: a handler on the work queue may need it.
    return Subscription([subscription = std::make_shared<Subscription>(std::move(subscription)), turn] {
        subscription->cancel();
        turn->end();
    });
}

void X11Backend::updateCache(const X11Event& event) {
    using Kind = X11Event::Kind;
    switch (event.kind) {
    case Kind::screenChanged:
    case Kind::clientListChanged:  // a dock's struts come and go with it
    case Kind::windowManagerChanged: screenReports_.fetch_add(1); break;
    case Kind::connectionLost:
        reporting_.store(false);
        screenReports_.fetch_add(1);
        break;
    default: break;
    }
    // The window manager rewrites its stacking list after it restacks, maps
    // or unmaps: a list read before such a report is not answered after it.
    switch (event.kind) {
    case Kind::clientListChanged:
    case Kind::mapped:
    case Kind::unmapped:
    case Kind::destroyed:
    case Kind::frameMapChanged:
    case Kind::rootChildMapChanged:
    case Kind::currentDesktopChanged:
    case Kind::stackingListChanged: cache_.stackingListChanged(); break;
    default:
        if (event.restacked) cache_.stackingListChanged();
        break;
    }
    switch (event.kind) {
    case Kind::clientListChanged: cache_.clientsChanged(event.clients); break;
    case Kind::destroyed:
        cache_.destroyed(event.window);
        held_.release(event.window);
        if (const auto frames = frames_.lock()) frames->windowGone(event.window);
        toldSink_.erase(event.window);
        heardAt_.erase(event.window);
        readsOnTheirWay_.erase(event.window);
        break;
    case Kind::frameChanged:
        if (event.property == x_->atoms().NET_FRAME_EXTENTS || event.property == x_->atoms().GTK_FRAME_EXTENTS) {
            cache_.extentsChanged(event.window);
            if (cache_.watches(event.window)) followWhereItShows(event.window);
            if (windows_.holdsWrite(event.window)) {
                later([window = event.window, seen = SystemClock::shared().monotonic()](X11Backend& self) {
                    self.windows_.replayPendingWrite(window, true, seen);
                });
            }
        } else if (!event.rootChild) {
            cache_.configured(event.window, event.size, event.synthetic, event.geometry, event.border);
        } else if (event.hasGeometry) {
            cache_.frameConfigured(event.window, event.frameWindow, event.geometry, event.border);
        }
        break;
    case Kind::reparented:
        // Framed anew (a window manager that took over from another): it
        // may show elsewhere with nothing configured after; a move the
        // members followed in the hand-over is not the last word.
        cache_.extentsChanged(event.window);
        if (cache_.watches(event.window)) followWhereItShows(event.window);
        break;
    case Kind::stateChanged:
        cache_.stateChanged(event.window);
        // A new state comes with a frame of its own (maximised, tiled, put
        // back), configured perhaps while memory has forgotten the window:
        // that move would go untold, and the sink, which judges the
        // session's writes by what it has read of the window, would go on
        // with a frame the window has left.
        if (event.property == x_->atoms().NET_WM_STATE && cache_.watches(event.window)) {
            followWhereItShows(event.window);
        }
        if (windows_.holdsWrite(event.window)) {
            later([window = event.window, seen = SystemClock::shared().monotonic()](X11Backend& self) {
                self.windows_.replayPendingWrite(window, false, seen);
            });
        }
        break;
    case Kind::unmapped:
    case Kind::wmStateChanged:
        cache_.clientChanged(event.window);
        // Minimised or shown again: the sink hears of the new state.
        if (!frames_.expired() && cache_.watches(event.window)) followWhereItShows(event.window);
        // A restore that waited for a minimise of ours to be carried out.
        if (cache_.restoreWaiting(event.window)) {
            later([window = event.window](X11Backend& self) { self.windows_.restoreIfWaiting(window); });
        }
        break;
    case Kind::propertyChanged:
        // Only what a client is read from makes what memory holds of it
        // stale: some window managers write properties of their own on
        // every move (mutter its edge constraints), and a client forgotten
        // is not followed until it has been read again.
        if (event.property == XCB_ATOM_WM_NORMAL_HINTS) cache_.normalHintsChanged(event.window);
        else if (windows_.isClientProperty(event.property)) cache_.clientChanged(event.window);
        break;
    case Kind::mapped:
    case Kind::frameMapChanged:
    case Kind::titleChanged:
    case Kind::desktopChanged: cache_.clientChanged(event.window); break;
    case Kind::currentDesktopChanged: cache_.allClientsChanged(); break;
    case Kind::windowManagerChanged: cache_.windowManagerChanged(); break;
    case Kind::connectionLost: cache_.deactivate(); break;
    case Kind::activeWindowChanged: cache_.activeWindowChanged(event.window); break;
    case Kind::marked:
        if (event.property != x_->atoms().TESSALY_CATCH_UP) {
            cache_.marked();
            break;
        }
        {
            std::lock_guard lock(catchUpMutex_);
            ++catchUpsTold_;
        }
        caughtUp_.notify_all();
        break;
    default: break;
    }
}

bool X11Backend::setConnectionLostHandler(std::function<void()> handler) {
    std::lock_guard lock(dispatchMutex_);
    connectionLost_ = std::move(handler);
    return startReader();
}

void X11Backend::dispatch(const X11Event& event) {
    std::lock_guard lock(dispatchMutex_);
    if (event.kind == X11Event::Kind::connectionLost) {
        if (lost_) return;
        lost_ = true;
        updateCache(event);  // nothing is answered from memory any more
        if (connectionLost_) connectionLost_();
    } else {
        updateCache(event);
        followMembers(event);
        followRootChild(event);
    }
    // A handler may unsubscribe (itself or another) while we go.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, handler] : handlers_) ids.push_back(id);
    for (const auto id : ids) {
        const auto it = handlers_.find(id);
        if (it == handlers_.end()) continue;
        const auto handler = it->second;  // a copy: unsubscribing inside must not destroy it mid-call
        handler(event);
    }
}

void X11Backend::setFrameSink(std::weak_ptr<FrameSink> sink) {
    std::lock_guard lock(dispatchMutex_);
    frames_ = std::move(sink);
}

void X11Backend::post(std::function<void()> work) {
    auto task = [this, alive = lifetime_.watch(), work = std::move(work)] {
        if (alive.expired()) return;
        std::lock_guard lock(dispatchMutex_);
        work();
        if (const auto frames = frames_.lock()) frames->batchEnded();
    };
    // Without waiting for the reader's dispatch: the main thread posts.
    if (X11EventReader* reader = postTo_.load()) {
        reader->post(std::move(task));
        return;
    }
    std::lock_guard lock(dispatchMutex_);
    if (startReader()) reader_->post(std::move(task));
}

void X11Backend::followMembers(const X11Event& event) {
    if (event.kind != X11Event::Kind::frameChanged || event.property != XCB_NONE) return;
    if (event.rootChild && !event.hasGeometry) return;  // restacked only
    // A client memory does not hold whole (a title or another property
    // changed, or a read of it is on its way that began before this
    // change) moves unseen until it is read again after it: the sink would
    // judge the session's writes by a frame the window has left, and the
    // session would not hear of the move.
    heardAt_[event.window] = cache_.marksSeen();
    // Heard after a read on its way was made: told after it, in their order.
    if (isPastARead(event.window)) return;
    if (!followKept(event.window) && cache_.watches(event.window)) followWhereItShows(event.window);
}

void X11Backend::followRootChild(const X11Event& event) {
    using Kind = X11Event::Kind;
    if (!event.rootChild || (event.kind != Kind::frameChanged && event.kind != Kind::rootChildConfigured)) return;
    const auto frames = frames_.lock();
    if (!frames) return;
    // A restack reported alone (circulation) carries no geometry.
    frames->rootChildChanged({event.frameWindow, event.hasGeometry ? std::optional<Rect>(event.geometry) : std::nullopt,
                              event.aboveSibling});
}

void X11Backend::readAgain(xcb_window_t window) {
    if (readsOnTheirWay_.contains(window) || !followKept(window)) followWhereItShows(window, true);
}

void X11Backend::followWhereItShows(xcb_window_t window, bool always) {
    // A window may come to show elsewhere with nothing configured after, or
    // only before memory holds it again: with new margins (GTK puts its
    // shadows back after a restore; a window's frame is what it shows, its
    // margins left out), or framed anew by another window manager; and a
    // new state (maximised, minimised) is not kept until read. Read again
    // off this thread, the window goes to the sink in order where its
    // frame or state changed (with `always`, in any case).
    {
        std::lock_guard lock(rereadMutex_);
        const auto [coming, added] = rereads_.try_emplace(window, always);
        coming->second = coming->second || always;
        if (!added) return;  // a read to come tells this too
    }
    heardAt_[window] = cache_.marksSeen();
    ++readsOnTheirWay_[window];
    later([window](X11Backend& self) {
        bool told = false;
        {
            std::lock_guard lock(self.rereadMutex_);
            if (const auto coming = self.rereads_.find(window); coming != self.rereads_.end()) {
                told = coming->second;
                self.rereads_.erase(coming);
            }
        }
        // Memory may hold the window whole again by now (the second half
        // of a resize came after the first): the reader then tells it as
        // it has it when it comes to this, and no read holds anything back.
        if (self.cache_.holdsClient(window)) {
            self.post([&self, window, told] { self.readCame(window, std::nullopt, told, std::nullopt); });
            return;
        }
        // Behind a mark: what the reader hears of the window after it may
        // be newer than the read. Noted with the lock held, so that the
        // reader, once past the mark, knows of it.
        std::uint64_t mark = 0;
        {
            std::lock_guard lock(self.rereadMutex_);
            mark = self.mark();
            self.readMarks_[window].push_back(mark);
        }
        // From the server: memory holds only what the reader has come to,
        // perhaps short of the mark.
        auto read = self.windows_.readAnew(window);
        // Not by a strong reference: taken on the reader's thread, it could
        // be the last one, and the backend would then be torn down on the
        // thread it joins. A posted task runs only while the backend lives.
        self.post([&self, window, read = std::move(read), told, mark] { self.readCame(window, read, told, mark); });
    });
}

void X11Backend::readCame(xcb_window_t window, const std::optional<X11WindowInfo>& read, bool told,
                          std::optional<std::uint64_t> mark) {
    if (const auto coming = readsOnTheirWay_.find(window); coming != readsOnTheirWay_.end() && --coming->second == 0) {
        readsOnTheirWay_.erase(coming);
    }
    if (!mark) {
        // Not read: memory held the window whole. A read made since tells
        // the rest; one asked for in any case goes after it.
        if (readsOnTheirWay_.contains(window)) {
            if (told) followWhereItShows(window, true);
        } else if (!followKept(window, !told) && cache_.watches(window)) {
            followWhereItShows(window, told);
        }
        return;
    }
    {
        std::lock_guard lock(rereadMutex_);
        if (const auto marks = readMarks_.find(window); marks != readMarks_.end()) {
            marks->second.pop_front();
            if (marks->second.empty()) readMarks_.erase(marks);
        }
    }
    // The read goes in its turn, as it is: memory may hold the window
    // whole again by now, but with what came after the read, and a state
    // the window went through in between (restored, then maximised again)
    // would go unheard.
    if (read) follow(*read, !told);
    if (readsOnTheirWay_.contains(window)) return;  // a later read tells the rest
    // Then what was heard of the window after the read was made, held
    // meanwhile: as memory holds it, or read again.
    const auto heard = heardAt_.find(window);
    const bool heardSince = *mark == 0 || (heard != heardAt_.end() && heard->second >= *mark);
    if (heardSince && !followKept(window, true) && cache_.watches(window)) followWhereItShows(window);
}

bool X11Backend::isPastARead(xcb_window_t window) {
    std::lock_guard lock(rereadMutex_);
    const auto marks = readMarks_.find(window);
    return marks != readMarks_.end() && marks->second.front() <= cache_.marksSeen();
}

bool X11Backend::followKept(xcb_window_t window, bool ifChanged) {
    if (frames_.expired()) return true;
    // Only a client kept in memory: its frame is the one a read would give.
    const std::optional<X11WindowInfo> client = cache_.client(window);
    if (!client) return false;
    follow(*client, ifChanged);
    return true;
}

void X11Backend::follow(const X11WindowInfo& client, bool ifChanged) {
    const auto frames = frames_.lock();
    if (!frames) return;
    const xcb_window_t window = client.window;
    FollowRequest request;
    request.source = window;
    request.frame = client.frame;
    request.buttonUp = buttons_.left() == ButtonState::up;
    request.fullScreen = client.state.fullscreen;
    request.maximized = client.maximized();
    request.minimized = client.isMinimized();
    request.shaded = client.state.shaded;
    // From memory only: the reader never waits for the server.
    if (const auto hints = cache_.sizeHints(window); hints && *hints) request.increments = (*hints)->increment;
    const auto told = toldSink_.find(window);
    if (ifChanged && told != toldSink_.end() && isSameRead(told->second, request)) return;
    toldSink_[window] = request;
    frames->frameRead(request);
}

void X11Backend::setWorkQueue(std::shared_ptr<DispatchQueue> queue) {
    std::lock_guard lock(dispatchMutex_);
    work_ = std::move(queue);
}

void X11Backend::later(std::function<void(X11Backend&)> work) {
    if (!work_) {
        work(*this);
        return;
    }
    work_->async([weak = weak_from_this(), work = std::move(work)] {
        if (const auto self = weak.lock()) work(*self);
    });
}

void X11Backend::setKeepsClients(bool keeps) { cache_.setKeepsClients(keeps); }

bool X11Backend::catchUp(std::chrono::milliseconds patience) {
    // Without the reader every read asks the server. Once it runs, the mark
    // window is there.
    if (!reporting_.load()) return true;
    std::unique_lock lock(catchUpMutex_);
    const std::uint64_t mark = ++catchUpsSent_;
    xcb_change_property(x_->get(), XCB_PROP_MODE_APPEND, markWindow_, x_->atoms().TESSALY_CATCH_UP, XCB_ATOM_CARDINAL,
                        32, 0, nullptr);
    x_->flush();
    return caughtUp_.wait_for(lock, patience, [&] { return catchUpsTold_ >= mark; });
}

std::vector<X11Backend::Client> X11Backend::clientsFrontToBack() const {
    auto list = windows_.clientList();
    auto stacking = windows_.stackingList();
    std::vector<xcb_window_t> ordered(stacking.rbegin(), stacking.rend());
    for (const auto w : list) {
        if (std::find(ordered.begin(), ordered.end(), w) == ordered.end()) ordered.push_back(w);
    }
    // Only what is still a client.
    std::erase_if(ordered, [&](xcb_window_t w) { return std::find(list.begin(), list.end(), w) == list.end(); });
    const auto pids = windows_.pids(ordered);
    std::vector<Client> clients;
    clients.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) clients.push_back({ordered[i], pids[i]});
    return clients;
}

}  // namespace tessaly
