#include "OverlayUI/Qt/X11PanelOps.h"

#include <algorithm>
#include <cmath>

#include <xcb/shape.h>

#include <QGuiApplication>

#include "Platform/Qt/QtX11Connection.h"
#include "Platform/X11/X11Connection.h"

namespace tessaly::X11PanelOps {

xcb_connection_t* qtConnection() {
    // The platform never changes while an application lives.
    static const QGuiApplication* lookedUpFor = nullptr;
    static xcb_connection_t* connection = nullptr;
    if (qGuiApp != lookedUpFor) {
        lookedUpFor = qGuiApp;
        connection = QtX11Connection::get();
    }
    return connection;
}

void restack(XWindow window, XWindow sibling, bool above) {
    xcb_connection_t* c = qtConnection();
    if (!c || window == 0 || sibling == 0) return;
    const std::uint32_t values[] = {sibling,
                                    static_cast<std::uint32_t>(above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW)};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
}

void raise(XWindow window) {
    xcb_connection_t* c = qtConnection();
    if (!c || window == 0) return;
    const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
}

void handToRoot(XWindow window, const Rect& xPixels) {
    xcb_connection_t* c = qtConnection();
    if (!c || window == 0 || !xPixels.isSane()) return;
    xcb_reparent_window(c, window, QtX11Connection::root(), static_cast<std::int16_t>(std::lround(xPixels.minX())),
                        static_cast<std::int16_t>(std::lround(xPixels.minY())));
    xcb_flush(c);
}

XWindow rootChildOf(XWindow window) {
    xcb_connection_t* c = qtConnection();
    if (!c || window == 0) return 0;
    XWindow current = window;
    // A window manager nests a client a few levels deep at most; the bound
    // only guards against a tree that changes under the walk.
    for (int depth = 0; depth < 16; ++depth) {
        // An error (the window is gone) comes back as no reply.
        const auto reply = xcbReply(c, xcb_query_tree_reply, xcb_query_tree(c, current));
        if (!reply) return 0;
        if (reply->parent == reply->root || reply->parent == XCB_WINDOW_NONE) return current;
        current = reply->parent;
    }
    return 0;
}

bool isShaped(XWindow window) {
    xcb_connection_t* c = qtConnection();
    if (!c || window == 0) return false;
    // Without the extension the request fails: no window is shaped then.
    const auto reply = xcbReply(c, xcb_shape_query_extents_reply, xcb_shape_query_extents(c, window));
    return reply && reply->bounding_shaped;
}

}  // namespace tessaly::X11PanelOps
