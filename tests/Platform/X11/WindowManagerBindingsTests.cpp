// Keys the window manager binds where a grab of them would still succeed:
// which bindings count under which window manager, read from its settings
// as they are written there.
#include "Platform/X11/GSettingsReader.h"
#include "Platform/X11/WindowManagerBindings.h"
#include "Platform/X11/X11Keyboard.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace tessaly {
namespace {

namespace Mod = CarbonModifier;
// Control+Alt as the bindings hold it: the parse checks below turn both GSettings' <Alt> and KDE's
// Alt into the option bit.
constexpr std::uint32_t kControlAlt = Mod::control | Mod::option;

using Lists = std::vector<std::pair<std::string, std::vector<std::string>>>;

// GNOME's and Cinnamon's stock workspace keys, as GSettings gives them.
const Lists kGnomeWm{{"switch-to-workspace-left", {"<Super>Page_Up", "<Super><Alt>Left", "<Control><Alt>Left"}},
                     {"switch-to-workspace-right", {"<Super>Page_Down", "<Super><Alt>Right", "<Control><Alt>Right"}},
                     {"switch-group", {"<Alt>Above_Tab"}},
                     {"toggle-fullscreen", {}},
                     {"begin-move", {"disabled"}},
                     {"panel-run-dialog", {"<Alt>F2", "<Hyper>r"}}};
// Cinnamon's stock list is kept short; the rows below check that only schemas Cinnamon reads count
// under Muffin, and that GNOME's schemas add nothing there.
const Lists kCinnamonWm{{"switch-to-workspace-left", {"<Control><Alt>Left"}}, {"show-desktop", {"<Super>d"}}};

// One case: the window manager's name, what each source returns for it, the key to look up, and
// the expected `where` of the binding holding it, written as schema or group, a space, then the
// key's name.
struct Row {
    const char* what;
    std::string windowManager;
    // Schemas the fake GSettings source answers; any other schema reads as an empty list, as a
    // schema that is not installed does.
    std::map<std::string, Lists> gsettings;
    // The text of KDE's shortcuts file, or nothing; KWin rows without a file still expect KWin's
    // own defaults, such as Meta+PgUp for Window Maximize.
    std::optional<std::string> kglobalshortcutsrc;
    // A letter gives its lower- and upper-case keysyms, so a binding written either way matches.
    std::vector<std::uint32_t> keysyms;  // what the key types
    std::uint32_t modifiers;
    std::string heldBy;  // empty: free
};

TEST(WindowManagerBindings, TheKeysTheRunningWindowManagerBindsCountAsTaken) {
    // Three schemas: the rows show the shell's own schema counts only under "GNOME Shell", not
    // under standalone Mutter.
    const std::map<std::string, Lists> gnome{{"org.gnome.desktop.wm.keybindings", kGnomeWm},
                                             {"org.gnome.mutter.keybindings", {{"toggle-tiled-left", {"<Super>Left"}}}},
                                             {"org.gnome.shell.keybindings", {{"toggle-overview", {"<Super>s"}}}}};
    const std::map<std::string, Lists> cinnamon{{"org.cinnamon.desktop.keybindings.wm", kCinnamonWm}};
    // Each value reads as the active shortcuts (tab-separated), then the default, then the
    // friendly name. Here Ctrl+Alt+Left as the second active shortcut still counts, "none" turns
    // off the default Meta+Alt+Left, and an empty active field frees Alt+F4. The plasmashell group
    // is not KWin's, so its Ctrl+Alt+Right stays free.
    const std::string kwinEdited = "[kwin]\n"
                                   "_k_friendly_name=KWin\n"
                                   "Switch One Desktop to the Left=Meta+Ctrl+Left\\tCtrl+Alt+Left,Meta+Ctrl+Left,Switch "
                                   "One Desktop to the Left\n"
                                   "Switch Window Left=none,Meta+Alt+Left,Switch to Window to the Left\n"
                                   "Window Close=,Alt+F4,Close Window\n"
                                   "\n[plasmashell]\nnext activity=Ctrl+Alt+Right,none,Walk through activities\n";
    // Some rows test edge cases. "Page_Up names Prior" checks that the accelerator's key name
    // resolves to the keysym XKB_KEY_Prior. "an unparsable entry" checks that <Hyper>r is dropped
    // without losing <Alt>F2 from the same list. "openbox" checks that no source is read, even a
    // shortcuts file that binds the key.
    const std::vector<Row> rows{
        // mutter and GNOME Shell: GNOME's wm and mutter's keys, and the shell's own.
        {"stock mutter", "Mutter", gnome, {}, {XKB_KEY_Left}, kControlAlt,
         "org.gnome.desktop.wm.keybindings switch-to-workspace-left"},
        {"the first fallback", "Mutter", gnome, {}, {XKB_KEY_Next}, kControlAlt, ""},
        {"Super+Alt", "Mutter", gnome, {}, {XKB_KEY_Right}, Mod::command | Mod::option,
         "org.gnome.desktop.wm.keybindings switch-to-workspace-right"},
        {"Page_Up names Prior", "Mutter", gnome, {}, {XKB_KEY_Prior}, Mod::command,
         "org.gnome.desktop.wm.keybindings switch-to-workspace-left"},
        {"mutter's own schema", "Mutter", gnome, {}, {XKB_KEY_Left}, Mod::command,
         "org.gnome.mutter.keybindings toggle-tiled-left"},
        {"the shell's keys under the shell", "GNOME Shell", gnome, {}, {XKB_KEY_s, XKB_KEY_S}, Mod::command,
         "org.gnome.shell.keybindings toggle-overview"},
        {"not under standalone mutter", "Mutter", gnome, {}, {XKB_KEY_s, XKB_KEY_S}, Mod::command, ""},
        {"other modifiers are another key", "Mutter", gnome, {}, {XKB_KEY_Left}, Mod::control, ""},
        {"an unparsable entry beside a good one", "Mutter", gnome, {}, {XKB_KEY_F2}, Mod::option,
         "org.gnome.desktop.wm.keybindings panel-run-dialog"},
        {"Budgie's mutter", "Mutter(Budgie)", gnome, {}, {XKB_KEY_Left}, kControlAlt,
         "org.gnome.desktop.wm.keybindings switch-to-workspace-left"},
        // Cinnamon: its own schemas only.
        {"Cinnamon", "Mutter (Muffin)", cinnamon, {}, {XKB_KEY_Left}, kControlAlt,
         "org.cinnamon.desktop.keybindings.wm switch-to-workspace-left"},
        {"a letter", "Mutter (Muffin)", cinnamon, {}, {XKB_KEY_d, XKB_KEY_D}, Mod::command,
         "org.cinnamon.desktop.keybindings.wm show-desktop"},
        {"GNOME's keys do not bind Cinnamon's", "Mutter (Muffin)", gnome, {}, {XKB_KEY_Left}, kControlAlt, ""},
        // Window managers whose bindings a refused grab tells of.
        {"openbox", "Openbox", gnome, "[kwin]\nx=Ctrl+Alt+Left,,\n", {XKB_KEY_Left}, kControlAlt, ""},
        {"no window manager", "", gnome, {}, {XKB_KEY_Left}, kControlAlt, ""},
        // KWin: the shortcuts file, and KWin 5.27's own where it says nothing.
        {"KWin as it comes", "KWin", {}, {}, {XKB_KEY_Left}, kControlAlt, ""},
        {"KWin's default", "KWin", {}, {}, {XKB_KEY_Left}, Mod::command | Mod::option, "kwin Switch Window Left"},
        {"PgUp", "KWin", {}, {}, {XKB_KEY_Prior}, Mod::command, "kwin Window Maximize"},
        {"Backtab is Tab", "KWin", {}, {}, {XKB_KEY_Tab, XKB_KEY_ISO_Left_Tab}, Mod::option | Mod::shift,
         "kwin Walk Through Windows (Reverse)"},
        {"the second of two", "KWin", {}, kwinEdited, {XKB_KEY_Left}, kControlAlt,
         "kwin Switch One Desktop to the Left"},
        {"an entry turned off", "KWin", {}, kwinEdited, {XKB_KEY_Left}, Mod::command | Mod::option, ""},
        {"an entry emptied", "KWin", {}, kwinEdited, {XKB_KEY_F4}, Mod::option, ""},
        {"a default beside an edited file", "KWin", {}, kwinEdited, {XKB_KEY_d, XKB_KEY_D}, Mod::command,
         "kwin Show Desktop"},
        {"another program's group", "KWin", {}, kwinEdited, {XKB_KEY_Right}, kControlAlt, ""},
    };
    // Each row gets fresh sources, and its lambdas capture only that row's data.
    for (const Row& row : rows) {
        WindowManagerBindings::Sources sources;
        // Returns a copy of the row's lists. An unknown schema gives an empty list, matching what
        // the real reader returns for a missing schema.
        sources.gsettings = [&](const std::string& schema) {
            const auto it = row.gsettings.find(schema);
            return it == row.gsettings.end() ? Lists{} : it->second;
        };
        sources.kglobalShortcuts = [&] { return row.kglobalshortcutsrc; };
        const auto bindings = WindowManagerBindings::read(row.windowManager, sources);
        // A null holder means the key is free, which the check below compares as an empty string.
        const WindowManagerBinding* holder = WindowManagerBindings::holder(bindings, row.keysyms, row.modifiers);
        // Streaming `row.what` names the failing row, since every row shares this one test.
        EXPECT_EQ(holder ? holder->where : "", row.heldBy) << row.what;
    }
}

TEST(WindowManagerBindings, AcceleratorsAndShortcutsReadAsTheWindowManagersWriteThem) {
    using WindowManagerBindings::parseAccelerator;
    using WindowManagerBindings::parseShortcut;
    EXPECT_EQ(parseAccelerator("<Control><Alt>Left"), (BoundKey{XKB_KEY_Left, kControlAlt}));
    // <Primary> counts as Control, and the lower-case <shift> is accepted; the key stays the
    // lower-case keysym t.
    EXPECT_EQ(parseAccelerator("<Primary><shift>t"), (BoundKey{XKB_KEY_t, Mod::control | Mod::shift}));
    // Modifier aliases <Ctrl> and <Mod1> are accepted, and the lower-case page_down resolves to
    // Next, which is Page_Down.
    EXPECT_EQ(parseAccelerator("<Ctrl><Mod1>page_down"), (BoundKey{XKB_KEY_Next, kControlAlt}));
    EXPECT_EQ(parseShortcut("Ctrl+Alt+Left"), (BoundKey{XKB_KEY_Left, kControlAlt}));
    EXPECT_EQ(parseShortcut("Meta+PgDown"), (BoundKey{XKB_KEY_Next, Mod::command}));
    // A trailing plus after the separator is the key itself.
    EXPECT_EQ(parseShortcut("Ctrl++"), (BoundKey{XKB_KEY_plus, Mod::control}));
    EXPECT_EQ(parseShortcut("Alt+F12"), (BoundKey{XKB_KEY_F12, Mod::option}));
    // Rejected inputs are: empty, the literal "disabled", an unclosed bracket, a modifier not
    // mapped (<Hyper>), modifiers with no key, and an unknown key name.
    for (const char* nothing : {"", "disabled", "<Control><Alt", "<Hyper>a", "<Control>", "<Alt>NoSuchKey"}) {
        EXPECT_EQ(parseAccelerator(nothing), std::nullopt) << nothing;
    }
    // Rejected inputs are: "none", a separator with no key, an unknown modifier name, and a name
    // holding a space; the last entry is also expected to be rejected.
    for (const char* nothing : {"", "none", "Ctrl+", "Num+5", "Volume Up", "Ctrl+Alt+\xc3\xa9"}) {
        EXPECT_EQ(parseShortcut(nothing), std::nullopt) << nothing;
    }
}

// The reader loads GIO itself the first time it reads (the program does not
// link it): GNOME's workspace keys come back as GSettings holds them, and
// keys of other types are left out.
TEST(WindowManagerBindings, GSettingsAreReadWhereTheSchemasAreInstalled) {
    // This check runs before the skip below, so a missing schema is shown to give an empty result,
    // not an error, even on machines without GNOME.
    EXPECT_EQ(GSettingsReader::stringLists("org.example.no-such-schema"), Lists{});
    // Only the system-wide schema directory is looked at; schemas installed elsewhere count as
    // absent and skip the test.
    const auto installed = [](const std::string& schema) {
        return std::filesystem::exists("/usr/share/glib-2.0/schemas/" + schema + ".gschema.xml");
    };
    const auto named = [](const Lists& lists, const std::string& key) {
        return std::find_if(lists.begin(), lists.end(), [&](const auto& list) { return list.first == key; });
    };
    if (!installed("org.gnome.desktop.wm.keybindings") || !installed("org.gnome.mutter")) {
        GTEST_SKIP() << "GNOME's window manager schemas are not installed";
    }
    const Lists keys = GSettingsReader::stringLists("org.gnome.desktop.wm.keybindings");
    const auto left = named(keys, "switch-to-workspace-left");
    // Streaming the count shows whether nothing was read at all or only this key was missing.
    ASSERT_NE(left, keys.end()) << keys.size() << " lists read";
    EXPECT_FALSE(left->second.empty());
    const Lists mutter = GSettingsReader::stringLists("org.gnome.mutter");
    // overlay-key holds a single string rather than a list, so the reader must leave it out.
    EXPECT_EQ(named(mutter, "overlay-key"), mutter.end()) << "a key holding one string was read as a list";
}

}  // namespace
}  // namespace tessaly
