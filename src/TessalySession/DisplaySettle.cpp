/*
 * Drives the settle window. Sleep pauses it, and each display change or wake pushes its end to now
 * plus window, cancels any pending timer and, when awake, schedules settled anew, so only the last
 * change's timer fires. wakeFailsafe acts as a wake only while asleep.
 */
#include "TessalySession/DisplaySettle.h"

#include "TessalySession/FrameLog.h"

namespace tessaly {

void DisplaySettle::sleep(const std::string& reason) {
    state_.asleep = true;
    traceReconcile("system asleep (" + reason + ") \u2014 reconcile paused");
    timer_.cancel();
    env_.disturbed();
}

void DisplaySettle::wake(const std::string& reason) {
    state_.asleep = false;
    traceReconcile("system awake (" + reason + ")");
    begin("wake-" + reason);
}

void DisplaySettle::begin(const std::string& trigger) {
    const double at = env_.now();
    const bool wasOpen = state_.settlingUntil > at;
    state_.settlingUntil = at + window;
    if (!state_.asleep && !wasOpen) traceReconcile("display settle opened (" + trigger + ")");
    env_.disturbed();
    timer_.cancel();
    // While asleep the end still moves, but no timer runs until the wake calls begin again.
    if (state_.asleep) return;  // the wake opens a new window
    env_.settling();
    timer_ = env_.executor->schedule(window, env_.settled);
}

void DisplaySettle::wakeFailsafe(const std::string& reason) {
    if (!state_.asleep) return;
    state_.asleep = false;
    traceReconcile("systemAsleep cleared by user activity (" + reason + ") \u2014 missed wake notification?");
    begin("failsafe-" + reason);
}

}  // namespace tessaly
