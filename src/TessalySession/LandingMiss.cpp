/*
 * The flags are checked in a fixed order, so an earlier one wins: a stale read is ignored even
 * when maximizedUnheard is also set.
 */
#include "TessalySession/LandingMiss.h"

namespace tessaly {

LandingMiss landingMiss(const LandingMissRead& read) {
    if (read.stale || read.maximizedSinceWrite) return LandingMiss::ignore;
    if (!read.reportedMaximized && read.maximizedUnheard) return LandingMiss::maximizedUnheard;
    if (read.adopts) {
        if (read.reportedMaximized) return LandingMiss::ignore;
        if (read.active && read.fillsScreen) return LandingMiss::holdForMaximize;
        return LandingMiss::adopt;
    }
    return read.buttonDown ? LandingMiss::lookAtRelease : LandingMiss::resend;
}

}  // namespace tessaly
