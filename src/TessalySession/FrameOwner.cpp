#include "TessalySession/FrameOwner.h"

#include <algorithm>

#include "Platform/FrameLanding.h"

namespace tessaly {

namespace {

constexpr std::size_t kReadsKept = 8;
// A burst of moves a window is behind on, at most.
constexpr std::size_t kOnItsWayKept = 64;

}  // namespace

std::shared_ptr<FrameOwner> FrameOwner::make(std::shared_ptr<FramePort> port) {
    std::shared_ptr<FrameOwner> owner(new FrameOwner(port));
    if (port) port->attach(owner);
    return owner;
}

void FrameOwner::run(std::function<void(FrameOwner&)> command) {
    {
        std::lock_guard lock(batchMutex_);
        if (batches_ > 0) {
            batched_.push_back(std::move(command));
            return;
        }
    }
    const auto port = port_.lock();
    if (!port) return;
    // Held by what is posted: a write asked for goes out also when the
    // session has let go of its owner meanwhile.
    port->post([self = shared_from_this(), command = std::move(command)] {
        std::vector<WindowID> again;
        {
            std::lock_guard lock(self->mutex_);
            command(*self);
            again.swap(self->readsAgain_);
        }
        // Outside the lock: the port hands the reads back here.
        if (again.empty()) return;
        if (const auto reads = self->port_.lock()) {
            for (const WindowID window : again) reads->readAgain(window);
        }
    });
}

FrameOwner::Batch::Batch(FrameOwner& owner) : owner_(owner) {
    std::lock_guard lock(owner_.batchMutex_);
    ++owner_.batches_;
}

FrameOwner::Batch::~Batch() {
    std::vector<std::function<void(FrameOwner&)>> commands;
    {
        std::lock_guard lock(owner_.batchMutex_);
        if (--owner_.batches_ > 0 || owner_.batched_.empty()) return;
        commands.swap(owner_.batched_);
    }
    owner_.run([commands = std::move(commands)](FrameOwner& self) {
        for (const auto& command : commands) command(self);
    });
}

// ---- Commands ----

void FrameOwner::setGroup(const Uuid& id, Group group) {
    run([id, group = std::move(group)](FrameOwner& self) {
        if (const auto before = self.groups_.find(id); before != self.groups_.end()) {
            self.byActive_.erase(before->second.active);
        }
        self.byActive_[group.active] = id;
        const Group& now = self.groups_[id] = group;
        if (now.state.dragged || now.state.held) self.keepBehind(now);
    });
}

void FrameOwner::dropGroup(const Uuid& id) {
    run([id](FrameOwner& self) {
        const auto found = self.groups_.find(id);
        if (found == self.groups_.end()) return;
        if (const auto active = self.byActive_.find(found->second.active);
            active != self.byActive_.end() && active->second == id) {
            self.byActive_.erase(active);
        }
        self.groups_.erase(found);
    });
}

void FrameOwner::stopFollowing() {
    run([](FrameOwner& self) {
        self.groups_.clear();
        self.byActive_.clear();
    });
}

void FrameOwner::setRules(FollowRules rules) {
    run([rules = std::move(rules)](FrameOwner& self) { self.rules_ = rules; });
}

void FrameOwner::write(WindowID window, ProcessID pid, const Rect& frame, std::optional<Basis> basis,
                       FramePort::Made made) {
    run([=, made = std::move(made)](FrameOwner& self) {
        self.noteAsked(window, frame);
        if (basis && self.isStale(window, *basis)) return;
        if (basis) {
            // Sent already by a follow of that read.
            if (const Window* w = self.find(window); w && w->last) {
                const Told& last = *w->last;
                if (!last.byWrite && last.frame == frame && last.basis && last.basis->source == basis->source) return;
            }
        }
        self.tell(Out{window, pid, frame, made}, Told{frame, true, basis});
    });
}

void FrameOwner::reportAgain(WindowID window) {
    run([window](FrameOwner& self) { self.readsAgain_.push_back(window); });
}

void FrameOwner::setReporter(std::function<void(const FollowRequest&)> reporter) {
    std::lock_guard lock(mutex_);
    reporter_ = std::move(reporter);
}

void FrameOwner::writeMaximized(WindowID window, const Rect& frame, FramePort::Made made) {
    run([=, made = std::move(made)](FrameOwner& self) {
        self.noteAsked(window, frame);
        self.tell(Out{window, 0, frame, made, true}, Told{frame, true, {}});
    });
}

// ---- The port's thread ----

void FrameOwner::frameRead(const FollowRequest& r) {
    FollowRequest read = r;
    std::function<void(const FollowRequest&)> reporter;
    {
        std::lock_guard lock(mutex_);
        read.now = now();
        judge(read);
        reporter = reporter_;
    }
    if (reporter) reporter(read);
}

void FrameOwner::judge(const FollowRequest& read) {
    Window& window = windows_[read.source];
    window.increments = read.increments;
    // Judged by this window's own reads, in their order: a frame read
    // right after it was minimised or brought back is passed over before
    // the session has even heard of the change.
    if (window.minimized && *window.minimized != read.minimized) {
        minimizeChanged_[read.source] = read.now;
    } else if (const auto at = minimizeChanged_.find(read.source);
               at != minimizeChanged_.end() && read.now - at->second >= rules_.minimizeQuietPeriod) {
        minimizeChanged_.erase(at);
    }
    window.minimized = read.minimized;
    window.reads.push_back({read.frame, window.writes, read.behindWrites});
    if (window.lastWrite && isLanded(read.frame, *window.lastWrite, window.increments)) window.lastWriteReported = true;
    if (window.reads.size() > kReadsKept) window.reads.pop_front();
    window.followed.reset();
    if (window.last && isLanded(read.frame, window.last->frame, window.increments)) window.onItsWay.clear();
    window.judged.reset();
    if (isLanding(window, read)) return;
    window.judged = read;
    const auto id = byActive_.find(read.source);
    if (id == byActive_.end()) return;
    const Group& group = groups_.at(id->second);
    const FollowVerdict verdict = verdictOn(group, read);
    if (verdict != FollowVerdict::follow && verdict != FollowVerdict::dragged && verdict != FollowVerdict::held) return;
    if (verdict == FollowVerdict::follow) window.followed = read.frame;
    moveMembers(group, read, verdict == FollowVerdict::follow);
}

FollowVerdict FrameOwner::verdictOn(const Group& group, const FollowRequest& read) const {
    std::optional<double> changed;
    if (const auto at = minimizeChanged_.find(read.source); at != minimizeChanged_.end()) changed = at->second;
    return followVerdict(read, group.state, changed, rules_);
}

void FrameOwner::keepBehind(const Group& group) {
    // Only while the button is still held: a read from before a release
    // the session has acted on reads as held too, and the session may have
    // sent the members elsewhere since (back to the group it left).
    const auto port = port_.lock();
    const Window* active = find(group.active);
    if (!port || !port->isLeftButtonHeld() || !active || !active->judged) return;
    const FollowVerdict verdict = verdictOn(group, *active->judged);
    if (verdict == FollowVerdict::dragged || verdict == FollowVerdict::held) moveMembers(group, *active->judged, false);
}

void FrameOwner::moveMembers(const Group& group, const FollowRequest& read, bool followed) {
    // Back at the group's frame: the session's commit put the members there
    // already; only a member a follow here has moved away since goes back.
    const bool atCommitted = followed && read.frame == group.state.frame;
    for (const Member& member : group.movers) {
        const Window* m = find(member.window);
        if (m && m->last && m->last->frame == read.frame) continue;
        if (atCommitted && (!m || !m->last || m->last->byWrite)) continue;
        tell(Out{member.window, member.pid, read.frame, {}, false}, Told{read.frame, false, Basis{read.source, read.frame}});
    }
}

void FrameOwner::push() {
    std::vector<Out> out;
    {
        std::lock_guard lock(mutex_);
        out.swap(out_);
    }
    // Outside the lock: the port may take its time, and the session's
    // questions need not wait for it.
    const auto port = port_.lock();
    if (!port) return;
    for (Out& o : out) {
        if (o.later) port->sendLater(o.window, std::move(o.made));
        else port->sendFrame(o.window, o.pid, o.frame, o.made);
    }
}

void FrameOwner::windowGone(WindowID window) {
    std::lock_guard lock(mutex_);
    windows_.erase(window);
    minimizeChanged_.erase(window);
    std::erase_if(out_, [window](const Out& o) { return o.window == window; });
}

void FrameOwner::tell(Out out, Told told) {
    const WindowID window = out.window;
    Window& w = windows_[window];
    // A window told the frame it last reported has it already: no report
    // of it is to come.
    if (told.byWrite) {
        if (!w.reads.empty() && isLanded(w.reads.back().frame, told.frame, w.increments)) w.landing.reset();
        else w.landing = told.frame;
    }
    w.last = told;
    w.onItsWay.push_back(told.frame);
    if (w.onItsWay.size() > kOnItsWayKept) w.onItsWay.pop_front();
    // A frame still waiting to go out is overtaken by this one, unless a
    // maximise stands between them.
    if (!out.later) {
        const auto last = std::find_if(out_.rbegin(), out_.rend(), [window](const Out& o) { return o.window == window; });
        if (last != out_.rend() && !last->later) out_.erase(std::next(last).base());
    }
    out_.push_back(std::move(out));
}

void FrameOwner::noteAsked(WindowID window, const Rect& frame) {
    Window& w = windows_[window];
    ++w.writes;
    w.lastWrite = frame;
    w.beforeLastWrite.reset();
    if (!w.reads.empty()) w.beforeLastWrite = w.reads.back().frame;
    w.lastWriteReported = false;
}

bool FrameOwner::isLanding(Window& window, const FollowRequest& read) {
    if (!window.landing) return false;
    // What the window did before the server had the write is no answer.
    if (!isLanded(read.frame, *window.landing, window.increments) &&
        (read.behindWrites || (window.beforeLastWrite && read.frame == *window.beforeLastWrite))) {
        return true;
    }
    window.landing.reset();
    return false;
}

bool FrameOwner::isStale(WindowID window, const Basis& basis) const {
    // Only a newer read followed here has moved the members on: any other
    // leaves them to the session, which may find the group where it is
    // when it comes to that read, and send nothing then.
    const Window* source = find(basis.source);
    if (!source || source->reads.empty() || source->reads.back().frame == basis.read) return false;
    if (!source->followed || !(*source->followed == source->reads.back().frame)) return false;
    // And only if this window was last told where that read put it: a write
    // of the session's since (a maximise) stands until the session says
    // otherwise. Reads are not all heard here (a window is followed only
    // while memory holds it), so the frame answered may be one the window
    // had long before, and had again unseen.
    const Window* target = find(window);
    if (!target || !target->last || !(target->last->frame == *source->followed)) return false;
    return std::any_of(source->reads.begin(), source->reads.end(),
                       [&](const Window::Read& r) { return r.frame == basis.read; });
}

bool FrameOwner::isLanded(const Rect& read, const Rect& told, Size increments) const {
    return FrameLanding::isLanded(read, told, tolerance, increments);
}

double FrameOwner::now() const {
    const auto port = port_.lock();
    return port ? port->now() : 0;
}

const FrameOwner::Window* FrameOwner::find(WindowID window) const {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

// ---- Questions ----

void FrameOwner::afterReads(std::function<void()> then) {
    // The port runs what is posted to it behind every read it took before.
    if (const auto port = port_.lock()) port->post(std::move(then));
}

FrameOwner::Standing FrameOwner::standing(WindowID window, const Rect& read, std::uint64_t written) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    if (!w) return {};
    return {wasFollowed(*w, read), isPassing(*w, read), isBeforeWrites(*w, read, written)};
}

bool FrameOwner::wasFollowed(const Window& w, const Rect& read) const {
    return w.followed && *w.followed == read && !w.reads.empty() && w.reads.back().frame == read;
}

bool FrameOwner::isBeforeWrites(const Window& w, const Rect& read, std::uint64_t written) const {
    if (w.lastWrite && isLanded(read, *w.lastWrite, w.increments)) return false;
    if (!w.lastWriteReported && w.beforeLastWrite && read == *w.beforeLastWrite) return true;
    const auto latest = std::find_if(w.reads.rbegin(), w.reads.rend(), [&](const Window::Read& r) { return r.frame == read; });
    if (latest == w.reads.rend()) return false;
    return latest->behindWrites || latest->writesBefore < written;
}

bool FrameOwner::isPassing(const Window& w, const Rect& read) const {
    return std::any_of(w.onItsWay.begin(), w.onItsWay.end(),
                       [&](const Rect& told) { return isLanded(read, told, w.increments); });
}

std::optional<Rect> FrameOwner::told(WindowID window) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    if (!w || !w->last) return std::nullopt;
    return w->last->frame;
}

}  // namespace tessaly

namespace tessaly {

std::optional<Rect> FrameOwner::reported(WindowID window) const {
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    if (!w || w->reads.empty()) return std::nullopt;
    return w->reads.back().frame;
}

}  // namespace tessaly

// ---- Bars ----

namespace tessaly {

bool FrameOwner::followBar(const void* bar, const std::optional<BarTarget>& target) {
    std::lock_guard lock(barMutex_);
    if (const auto old = bars_.find(bar); old != bars_.end()) forgetBar(old);
    const auto port = port_.lock();
    if (!target || target->strip == 0 || target->frame == 0 || !port) return false;
    // Put where it was placed for, or where its frame has moved on to
    // since: from here on every move of the bar goes out from here.
    const BarFollowing::Placed placed = barFrames_.placed(target->frame, target->groupFrame);
    port->placeBar(*target, placed.bar.groupFrame);
    bars_[bar] = FollowedBar{*target, placed.bar};
    barWindows_.insert(target->strip);
    if (target->backing) barWindows_.insert(target->backing);
    return true;
}

Rect FrameOwner::caughtUp(WindowID frame, const Rect& groupFrame) const {
    std::lock_guard lock(barMutex_);
    return barFrames_.caughtUp(frame, groupFrame);
}

void FrameOwner::rootChildChanged(const RootChildChange& change) {
    std::lock_guard lock(barMutex_);
    if (barWindows_.contains(change.window)) return;  // a bar's own move
    if (change.geometry) {
        barFrames_.reported(change.window, *change.geometry, [this](WindowID frame) {
            return std::any_of(bars_.begin(), bars_.end(),
                               [&](const auto& followed) { return followed.second.bar.frame == frame; });
        });
    }
    const auto port = port_.lock();
    for (auto it = bars_.begin(); it != bars_.end();) {
        FollowedBar& followed = it->second;
        switch (BarFollowing::step(followed.bar, change.window, change.geometry, change.below)) {
        case BarFollowing::Step::stay: ++it; break;
        case BarFollowing::Step::place:
            if (port) port->placeBar(followed.target, followed.bar.groupFrame);
            ++it;
            break;
        case BarFollowing::Step::leave: forgetBar(it++); break;
        }
    }
}

void FrameOwner::forgetBar(std::unordered_map<const void*, FollowedBar>::iterator bar) {
    barWindows_.erase(bar->second.target.strip);
    barWindows_.erase(bar->second.target.backing);
    bars_.erase(bar);
}

}  // namespace tessaly
