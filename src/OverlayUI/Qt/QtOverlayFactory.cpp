/*
 * Builds the Qt overlay panels and wires shared services into them: one PanelFrameCache, move
 * filter, cover mask, compositing watcher and registry of bars are handed to every tab bar panel
 * it makes. When a backend exists, it subscribes to window-manager changes on the backend's thread
 * and posts the work to the main thread. There followWindowManager reads the window manager's name
 * to tune the move filter and decide whether unmanaged windows are drawn above all.
 * followCompositing combines that with the compositing state and feeds it to the cover mask.
 * Posted tasks and observers are guarded by lifetime_, so they do nothing once the factory is
 * gone.
 */
#include "OverlayUI/Qt/QtOverlayFactory.h"

#include <QGuiApplication>
#include <QScreen>

#include "OverlayUI/Qt/BarCoverMask.h"
#include "OverlayUI/Qt/BarMoveFilter.h"
#include "OverlayUI/Qt/PanelFrameCache.h"
#include "OverlayUI/Qt/QtCrossPromptPanel.h"
#include "OverlayUI/Qt/QtGroupNameDialog.h"
#include "OverlayUI/Qt/QtInsertPreviewPanel.h"
#include "OverlayUI/Qt/QtMenus.h"
#include "OverlayUI/Qt/QtTabBarPanel.h"
#include "OverlayUI/Qt/QtTabColorPanelController.h"
#include "OverlayUI/Qt/X11PanelOps.h"
#include "Platform/Qt/QtMainExecutor.h"
#include "Platform/Qt/QtX11Coordinates.h"
#include "Platform/X11/X11Compositing.h"
#include "Platform/X11/X11Backend.h"
#include "Platform/X11/X11FramePort.h"

namespace tessaly {

// Without a backend there is no move filter, cover mask or default compositing watcher. The
// executor falls back to a QtMainExecutor when none is given.
QtOverlayFactory::QtOverlayFactory(std::shared_ptr<X11Backend> backend, std::shared_ptr<SystemAppearance> appearance,
                                   std::shared_ptr<MainExecutor> mainExecutor, std::shared_ptr<Compositing> compositing)
    : backend_(backend),
      frames_(std::make_shared<PanelFrameCache>(backend)),
      moveFilter_(backend ? std::make_shared<BarMoveFilter>() : nullptr),
      appearance_(std::move(appearance)),
      mainExecutor_(mainExecutor ? std::move(mainExecutor) : std::make_shared<QtMainExecutor>()),
      compositing_(compositing || !backend ? std::move(compositing)
                                           : std::make_shared<X11Compositing>(backend, mainExecutor_)),
      bars_(std::make_shared<std::set<QtTabBarPanel*>>()),
      coverMask_(backend ? std::make_shared<BarCoverMask>(backend, mainExecutor_, bars_) : nullptr) {
    if (appearance_) {
        // Captures the shared registry, not this, so the observer does not depend on the factory.
        appearanceObserver_ = appearance_->addObserver([bars = bars_] {
            for (QtTabBarPanel* bar : *bars) bar->systemAppearanceChanged();
        });
    }
    if (moveFilter_ && coverMask_) {
        // Holds the mask weakly; each call tells the mask that the next two restack reports of
        // that window are the program's own.
        moveFilter_->onRestacking = [mask = std::weak_ptr<BarCoverMask>(coverMask_)](std::uint32_t window) {
            if (const auto live = mask.lock()) live->restackingInPlace(window);
        };
    }
    if (compositing_ && coverMask_) {
        compositingWatch_ = compositing_->addObserver(lifetime_.guarded([this] { followCompositing(); }));
    }
    if (backend) {
        // Runs on the backend's thread; bar and filter calls are posted to the main thread.
        windowManagerWatch_ = backend->subscribe([this](const X11Event& event) {
            if (event.kind != X11Event::Kind::windowManagerChanged) return;
            mainExecutor_->post(lifetime_.guarded([this] {
                for (QtTabBarPanel* bar : *bars_) bar->windowManagerChanged();
                followWindowManager();
            }));
        });
        // After the start's first bars: a round trip.
        mainExecutor_->post(lifetime_.guarded([this] { followWindowManager(); }));
    }
}

void QtOverlayFactory::followWindowManager() {
    const auto backend = backend_.lock();
    // Without a backend or move filter there is nothing to tune.
    if (!backend || !moveFilter_) return;
    // marco names itself "Metacity (Marco)".
    const X11Connection& x = backend->connection();
    const std::string name = x.windowManagerName(x.windowManagerCheckWindow());
    // Example: "Metacity (Marco)" turns restacking after a resize on; a name without that suffix
    // turns it off.
    moveFilter_->setRestackAfterResize(name.ends_with("(Marco)"));
    // KWin's compositor draws the windows it does not manage above all the
    // others (the server's stacking is right, what shows is not).
    composesUnmanagedOnTop_ = name == "KWin";
    // Re-evaluated because the window manager behind it may have changed.
    followCompositing();
}

void QtOverlayFactory::followCompositing() {
    if (!coverMask_) return;
    // Example: KWin with compositing active cuts the bars; KWin without compositing does not.
    // setDrawnAboveAll acts only when the value changes.
    coverMask_->setDrawnAboveAll(composesUnmanagedOnTop_ && compositing_ && compositing_->isActive());
}

QtOverlayFactory::~QtOverlayFactory() {
    windowManagerWatch_.cancel();  // synchronous: nothing is posted any more
}

void QtOverlayFactory::setFramePort(std::shared_ptr<X11FramePort> port) {
    xcb_connection_t* connection = X11PanelOps::qtConnection();
    // Without a port or Qt's connection nothing is stored, and later tab bars get whatever port
    // was set before.
    if (!port || !connection) return;
    port->setBarConnection(connection);
    framePort_ = std::move(port);
}

std::unique_ptr<TabBarPanel> QtOverlayFactory::makeTabBarPanel(const Uuid& groupID) {
    QtTabBarPanel::Environment environment;
    environment.frames = frames_;
    environment.showMenu = [](MenuModel menu, QPoint at) { QtMenus::popUp(menu, at); };
    environment.makeNameDialog = [bring = bringToFront_]() -> std::unique_ptr<GroupNameDialog> {
        return std::make_unique<QtGroupNameDialog>(bring);
    };
    if (appearance_) {
        environment.systemIsDark = [appearance = std::weak_ptr<SystemAppearance>(appearance_)] {
            const auto live = appearance.lock();
            return live && live->prefersDark();
        };
    }
    environment.registry = bars_;
    // Panels made before setFramePort get no follower.
    environment.follower = framePort_;
    environment.moveFilter = moveFilter_;
    environment.coverMask = coverMask_;
    environment.executor = mainExecutor_;
    environment.compositing = compositing_;
    return std::make_unique<QtTabBarPanel>(groupID, std::move(environment));
}

std::unique_ptr<InsertPreviewPanel> QtOverlayFactory::makeInsertPreviewPanel() {
    return std::make_unique<QtInsertPreviewPanel>(compositing_);
}

std::unique_ptr<CrossPromptPanel> QtOverlayFactory::makeCrossPromptPanel() {
    return std::make_unique<QtCrossPromptPanel>();
}

std::unique_ptr<GroupNameDialog> QtOverlayFactory::makeGroupNameDialog() {
    return std::make_unique<QtGroupNameDialog>(bringToFront_);
}

std::unique_ptr<TabColorPanelController> QtOverlayFactory::makeTabColorPanelController() {
    return std::make_unique<QtTabColorPanelController>(bringToFront_);
}

void QtOverlayFactory::popUpMenu(MenuModel menu, Point at) {
    QtMenus::popUp(menu, QtX11Coordinates::fromX(at).toPoint());
}

double QtOverlayFactory::pixelsPerPoint() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    // A zero or negative ratio is treated as 1.
    return ratio > 0 ? ratio : 1.0;
}

}  // namespace tessaly
