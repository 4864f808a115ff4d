/*
 * Runs one xcb connection's events on a thread of its own. start() makes a nonblocking eventfd and
 * launches run(), which empties xcb's queue, runs posted work, calls `drained`, then blocks in
 * poll() on the connection's socket and the eventfd. post() and stop() both write to the eventfd
 * to wake that poll; stop() sets stopping_ first, so that wake ends the loop, then joins.
 */
#include "Platform/X11/X11EventThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tessaly {

bool X11EventThread::start(const X11Connection& connection, Handler handler, std::function<void()> closed,
                           std::function<void()> drained) {
    // The connection is captured by reference, so it must outlive the thread.
    return start([&connection] { return &connection; }, std::move(handler), std::move(closed), std::move(drained));
}

bool X11EventThread::start(std::function<const X11Connection*()> connect, Handler handler,
                           std::function<void()> closed, std::function<void()> drained) {
    // A thread that ended on its own is still joinable, so start answers false until stop() has
    // joined it.
    if (thread_.joinable()) return false;
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return false;
    thread_ = std::thread(
        [this, connect = std::move(connect), handler = std::move(handler), closed = std::move(closed),
         drained = std::move(drained)] {
            if (const X11Connection* connection = connect()) run(*connection, handler, closed, drained);
        });
    return true;
}

void X11EventThread::stop() {
    if (thread_.joinable()) {
        // Set before the write, so the woken loop returns instead of polling again.
        stopping_.store(true);
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    std::lock_guard lock(postedMutex_);  // no post writes to the descriptor as it closes
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
    // Reset so the thread can be started again; posted work not yet run is dropped.
    stopping_.store(false);
    posted_.clear();
}

void X11EventThread::post(std::function<void()> work) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
    const std::uint64_t one = 1;
    // Before a start the descriptor is -1: the work only waits in posted_ and runs on the new
    // thread's first pass.
    if (const int fd = wakeFd_.load(); fd >= 0) {
        [[maybe_unused]] const auto written = write(fd, &one, sizeof one);
    }
}

void X11EventThread::runPosted() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex_);
        // Swapped out under the lock and run unlocked, so work may post more; that runs on the
        // next pass.
        work.swap(posted_);
    }
    for (auto& w : work) w();
}

void X11EventThread::run(const X11Connection& connection, const Handler& handler,
                         const std::function<void()>& closed, const std::function<void()>& drained) {
    xcb_connection_t* c = connection.get();
    while (true) {
        // Events may already sit in xcb's queue (read while waiting for a
        // reply), so drain before blocking on the socket.
        while (XEvent event{xcb_poll_for_event(c)}) handler(*event);
        runPosted();
        if (drained) {
            drained();
            // Reads nothing from the socket: it only picks up events `drained` let xcb read, and
            // loops so they are handled before blocking.
            if (XEvent event{xcb_poll_for_queued_event(c)}) {
                handler(*event);
                continue;
            }
        }
        if (!connection.isAlive()) {
            if (closed) closed();
            return;
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) {
            if (stopping_.load()) return;
            std::uint64_t count = 0;
            // Reading the counter resets it, so the next poll blocks until a new wake.
            [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
        }
    }
}

}  // namespace tessaly
