#include "Platform/X11/OpenFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tessaly::test {
namespace {

using Wm = X11WindowManager;

struct Fault {
    std::string_view suite;  // the fixture's name
    std::string_view row;    // the row's name; empty for every row whose name holds `rowPart`
    std::string_view rowPart;
    std::vector<Wm> managers;
    std::string_view what;
    // Seen only on the sanitizer builds, where the program runs several
    // times slower; on the ThreadSanitizer build alone when `threadOnly`.
    bool sanitizersOnly = false;
    bool threadOnly = false;
};

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr bool kSanitized = kThreadSanitizer || kAddressSanitizer;

const std::vector<Fault>& faults() {
    static const std::vector<Fault> all{};
    return all;
}

}  // namespace

std::optional<std::string> openFault(X11WindowManager manager) {
    // Set to run the listed rows all the same (to see whether a fix holds).
    if (std::getenv("TESSALY_RUN_OPEN_FAULTS")) return std::nullopt;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return std::nullopt;
    std::string_view suite = test->test_suite_name();  // "WindowManagers/MaximiseTest"
    if (const auto slash = suite.rfind('/'); slash != std::string_view::npos) suite.remove_prefix(slash + 1);
    std::string_view row = test->name();  // "Row/manager"
    row = row.substr(0, row.find('/'));
    for (const auto& fault : faults()) {
        if (fault.suite != suite || std::find(fault.managers.begin(), fault.managers.end(), manager) == fault.managers.end() ||
            (fault.sanitizersOnly && !kSanitized) || (fault.threadOnly && !kThreadSanitizer)) {
            continue;
        }
        if (!fault.row.empty() ? fault.row == row : row.find(fault.rowPart) != std::string_view::npos) {
            return "open fault on " + X11Desktop::name(manager) + (fault.threadOnly ? " (ThreadSanitizer)" : fault.sanitizersOnly ? " (sanitizers)" : "") +
                   ": " + std::string(fault.what);
        }
    }
    return std::nullopt;
}

}  // namespace tessaly::test
