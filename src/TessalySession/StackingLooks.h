#pragma once
// What the session's looks at the stacking found, per group: the member on
// top, the active member, and since when a look has found them so. A member
// that came on top since the last look takes the tab over, and so does one
// that has stood on top of the same active member for `patience`; the first
// look at a group only notes what it found. A plain value owned by the
// session; the caller gives the time and decides what the looks lead to.
#include <map>
#include <vector>

#include "Platform/Types.h"
#include "Platform/Uuid.h"
#include "TessalyCore/TabGroup.h"

namespace tessaly {

class StackingLooks {
public:
    explicit StackingLooks(double patience) : patience_(patience) {}

    // A look at `group` found `top` on top of it and `active` its active
    // member at `at`: answers whether `top` takes over from `active`.
    bool look(const Uuid& group, WindowID top, WindowID active, double at);
    // The last look found a usable member on top of the group that is not
    // its active one: a later look may make it so.
    bool awaits(const TabGroup& group) const;
    // Groups not among `groups` are gone: their looks are forgotten.
    void keepOnly(const std::vector<TabGroup>& groups);

private:
    struct Look {
        WindowID top = 0;
        WindowID active = 0;
        double since = 0;
    };
    double patience_;
    std::map<Uuid, Look> looks_;
};

}  // namespace tessaly
