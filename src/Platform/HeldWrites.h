#pragma once
// Writes the server is about to be told: one kept back until its window can
// take it (a maximised window is unmaximised first), made then, and kept a
// moment longer in case the window's decoration changes after it. While
// one is held no move is sent to that window at once; a newer write takes
// its place. A held write's times are those of the writer that held it,
// and are compared with nothing else.
//
// Thread-safe: every member takes the record's own lock.
#include <mutex>
#include <optional>
#include <unordered_map>

#include "Platform/Geometry.h"
#include "Platform/MaximizedAxes.h"
#include "Platform/Types.h"

namespace tessaly {

class HeldWrites {
public:
    // A write is held at most this long for its window to take it (KWin
    // with compositing, on a busy machine, carries an unmaximise out only
    // about three seconds after it was asked).
    static constexpr double holdLifetime = 5.0;
    // From a window's frame to its client, edge by edge.
    struct Inset {
        double left = 0;
        double right = 0;
        double top = 0;
        double bottom = 0;
        friend bool operator==(const Inset&, const Inset&) = default;
    };
    // A write kept back: the parts of the frame it names (a frame comes as a
    // size and a move), for whom.
    struct HeldWrite {
        std::optional<Point> origin;
        std::optional<Size> size;
        std::optional<ProcessID> owner;
        // Once made: the inset it was made with (the window manager may
        // change the decoration only after the state).
        std::optional<Inset> madeWith;
        // Asked for once it is made: the window maximised again along these
        // axes, where the frame put it (a tile's place). Not carried over to
        // a write that takes this one's place.
        MaximizedAxes maximizeAfter;
        friend bool operator==(const HeldWrite&, const HeldWrite&) = default;
    };

    // Holds `write` for `window` until `at + patience`, in place of the one
    // held. A write not made yet keeps the parts it leaves out from a held
    // one not made yet either: the window would otherwise come back at the
    // size (or place) it is leaving.
    void hold(WindowID window, HeldWrite write, double at, double patience = holdLifetime);
    // The held write is gone (made, taken over by a write sent at once, or
    // its window is).
    void release(WindowID window);
    // The same, only while `write` (as read from here) is the one held:
    // true when it was. A writer that read a held write and acts on it
    // later leaves a newer one that took its place meanwhile alone.
    bool releaseIf(WindowID window, const HeldWrite& write);
    // The window is to be maximised along `axes` once its held write is
    // made: true when one is held and not made yet (the writer then asks),
    // false when the caller must ask itself. Decided under the lock, as is
    // made(): either the maximise goes with the write or after it.
    bool maximizeAfterHeld(WindowID window, MaximizedAxes axes, double at);
    // `write` was made with `inset`: it stays held until `at + patience`
    // unless a newer write took its place. Answers the axes to maximise it
    // along now (none if a newer write took its place).
    MaximizedAxes made(WindowID window, const HeldWrite& write, Inset inset, double at, double patience);

    // The write held for `window` that has not outlived its time.
    std::optional<HeldWrite> held(WindowID window, double at) const;

private:
    struct Held {
        HeldWrite write;
        double until = 0;
    };

    // Under mutex_.
    const Held* findHeld(WindowID window, double at) const;

    mutable std::mutex mutex_;
    std::unordered_map<WindowID, Held> held_;
};

}  // namespace tessaly
