/*
 * Reads a client's WM_NORMAL_HINTS resize increments and base size, answering from the window
 * cache when it holds them, and tells from WM_HINTS and WM_PROTOCOLS whether a window refuses
 * focus; titleBar derives a title bar rectangle from X11Windows' read of the window.
 */
#include "Platform/X11/X11WindowHints.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>

namespace tessaly {

std::optional<SizeHints> X11WindowHints::sizeHints(WindowID window) const {
    X11WindowCache* cache = backend_->windows().cache();
    // The kept value is itself optional: a kept nullopt (no increments) is returned as it is, with
    // no read.
    if (cache) {
        if (const auto kept = cache->sizeHints(window)) return *kept;
    }
    // The generation is taken before the request, so rememberSizeHints drops this read when a
    // hints change was reported while the reply was on its way.
    const auto since = cache ? cache->generation() : 0;
    auto found = read(window);
    if (cache) cache->rememberSizeHints(since, window, found);
    return found;
}

bool X11WindowHints::refusesFocus(WindowID window) const {
    const auto& x = backend_->connection();
    xcb_connection_t* c = x.get();
    // Both requests go out before either reply is awaited, so they cost one round trip.
    const auto hintsCookie = xcb_icccm_get_wm_hints(c, window);
    const auto protocolsCookie = xcb_icccm_get_wm_protocols(c, window, x.atoms().WM_PROTOCOLS);
    const auto hintsReply = xcbReply(c, xcb_get_property_reply, hintsCookie);
    const auto protocolsReply = xcbReply(c, xcb_get_property_reply, protocolsCookie);
    xcb_icccm_wm_hints_t hints{};
    const bool noInput = hintsReply && xcb_icccm_get_wm_hints_from_reply(&hints, hintsReply.get()) &&
                         (hints.flags & XCB_ICCCM_WM_HINT_INPUT) && !hints.input;
    const bool listed = protocolsReply && protocolsReply->type == XCB_ATOM_ATOM;
    const auto protocols = listed ? propertyCardinals(protocolsReply.get()) : std::vector<std::uint32_t>{};
    const bool takesFocus =
        std::find(protocols.begin(), protocols.end(), x.atoms().WM_TAKE_FOCUS) != protocols.end();
    // A window refuses focus only when its WM_HINTS say input is false and WM_TAKE_FOCUS is not
    // among its protocols; missing or unreadable hints never refuse.
    return noInput && !takesFocus;
}

std::optional<Rect> X11WindowHints::titleBar(WindowID window) const {
    const auto info = backend_->windows().read(window);
    if (!info) return std::nullopt;
    const Rect& f = info->frame;
    // The bar spans the frame's width from its top-left corner; its height is the top left after
    // `less` with the margins, never below zero.
    return Rect(f.minX(), f.minY(), f.width(), std::max(0.0, info->extents.less(info->margins).top));
}

std::optional<SizeHints> X11WindowHints::read(WindowID window) const {
    const auto& x = backend_->connection();
    const auto reply = xcbReply(x.get(), xcb_get_property_reply, xcb_icccm_get_wm_normal_hints(x.get(), window));
    xcb_size_hints_t hints{};
    if (!reply || !xcb_icccm_get_wm_size_hints_from_reply(&hints, reply.get())) {
        return std::nullopt;  // gone, or no hints
    }
    if (!(hints.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC)) return std::nullopt;
    // An increment of one pixel is none.
    const auto step = [](std::int32_t increment) { return increment > 1 ? static_cast<double>(increment) : 0.0; };
    SizeHints result;
    result.increment = Size{step(hints.width_inc), step(hints.height_inc)};
    // Example: width_inc 1 and height_inc 16 give increments {0, 16}; both at one or less give no
    // hints at all.
    if (result.increment.width == 0 && result.increment.height == 0) return std::nullopt;
    // The base is the base size when given, else the minimum size, else SizeHints' default.
    if (hints.flags & XCB_ICCCM_SIZE_HINT_BASE_SIZE) {
        result.base = Size{static_cast<double>(hints.base_width), static_cast<double>(hints.base_height)};
    } else if (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) {
        result.base = Size{static_cast<double>(hints.min_width), static_cast<double>(hints.min_height)};
    }
    return result;
}

}  // namespace tessaly
