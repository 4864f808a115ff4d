/*
 * Tracks another application's drag as it hovers over a bar's tabs. Entering decides from the
 * offered types whether to track at all. Each update makes the hovered tab the target, and once
 * that tab is neither active, suspended nor just sprung, highlights it and starts a delay. When
 * the delay ends, the tab is emphasised and passed to onSelect. A change of target resets the
 * highlight and the timer, while an exit or a new entry clears every piece of state.
 */
#include "OverlayUI/SpringLoadingDestination.h"

#include <string>
#include <utility>

#include "OverlayUI/SpringLoadingDragTypes.h"
#include "TessalyCore/ReconcileLog.h"

namespace tessaly {

namespace {

void springTrace(const std::string& message) {
    if (ReconcileLog::isEnabled()) ReconcileLog::trace(LogCategory::spring, message);
}

// A missing window is written as 0.
std::string idText(const std::optional<WindowID>& window) { return std::to_string(window.value_or(0)); }

}  // namespace

SpringLoadingDestination::SpringLoadingDestination(std::shared_ptr<MainExecutor> executor)
    : executor_(std::move(executor)) {}

bool SpringLoadingDestination::draggingEntered(const std::vector<std::string>& offeredTypes) {
    // A new drag starts from nothing, whatever the last one left.
    clear();
    tracking_ = SpringLoadingDragTypes::springs(offeredTypes);
    return tracking_;
}

bool SpringLoadingDestination::draggingUpdated(const std::optional<HoveredTab>& tab) {
    if (!tracking_) return false;
    const bool sameTarget = tab && springTarget_ == tab->windowID;
    if (!sameTarget) {
        // Moves with no tab under the pointer and no current target report nothing, so hovering
        // the background stays quiet.
        if (!tab && !springTarget_) return false;
        springTrace("target id=" + std::to_string(tab ? tab->windowID : 0) +
              " active=" + ReconcileLog::text(tab && tab->isActive) + " suspended=" + ReconcileLog::text(tab && tab->isSuspended));
        springTarget_ = tab ? std::optional<WindowID>(tab->windowID) : std::nullopt;
        // Forgetting the last sprung window lets a tab spring again after the pointer has visited
        // another target and come back.
        lastSprungWindow_.reset();
        // The delay starts again for the new target.
        delayTimer_.cancel();
        springHighlight_ = Highlight::none;
        if (onHighlightChanged) onHighlightChanged();
        if (!tab) return false;
    }
    // A tab that has just sprung stays disabled while it is hovered, so resting on it does not
    // select it again.
    const bool enabled = !tab->isActive && !tab->isSuspended && lastSprungWindow_ != tab->windowID;
    if (!enabled) {
        delayTimer_.cancel();
        setHighlight(Highlight::none);
        return false;
    }
    setHighlight(Highlight::standard);
    // A running timer is left alone, so repeated updates over the same tab do not restart the
    // delay.
    if (!delayTimer_) {
        if (!executor_) {
            activated();
            return true;
        }
        delayTimer_ = executor_->schedule(springLoadingDelay, lifetime_.guarded([this] { activated(); }));
    }
    return true;
}

void SpringLoadingDestination::draggingExited() {
    if (!tracking_) return;
    springTrace("draggingExited target id=" + idText(springTarget_));
    clear();
    if (onHighlightChanged) onHighlightChanged();
}

SpringLoadingDestination::Highlight SpringLoadingDestination::highlightFor(WindowID windowID) const {
    return springTarget_ == windowID ? springHighlight_ : Highlight::none;
}

void SpringLoadingDestination::setHighlight(Highlight highlight) {
    if (highlight == springHighlight_) return;
    springHighlight_ = highlight;
    if (onHighlightChanged) onHighlightChanged();
}

void SpringLoadingDestination::activated() {
    delayTimer_.cancel();
    springTrace("activated=true target id=" + idText(springTarget_));
    if (!springTarget_) return;
    const WindowID target = *springTarget_;
    lastSprungWindow_ = target;
    // setHighlight calls out through onHighlightChanged, which may end this object; the watch
    // stops activated from touching it afterwards.
    const auto alive = lifetime_.watch();
    setHighlight(Highlight::emphasized);
    if (alive.expired()) return;
    if (onSelect) onSelect(target);
}

void SpringLoadingDestination::clear() {
    tracking_ = false;
    springTarget_.reset();
    springHighlight_ = Highlight::none;
    lastSprungWindow_.reset();
    delayTimer_.cancel();
}

}  // namespace tessaly
