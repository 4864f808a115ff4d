#include "Platform/X11/GSettingsReader.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace tessaly::GSettingsReader {

namespace {

// GIO's functions, looked up the first time GSettings is read. Linked to
// the program instead, GIO and the six libraries it needs (GObject,
// libmount, libselinux...) were loaded, relocated and initialised at every
// start, before main, when only mutter and muffin keep bindings there.
struct Gio {
    decltype(&g_settings_schema_source_get_default) schemaSourceGetDefault = nullptr;
    decltype(&g_settings_schema_source_lookup) schemaSourceLookup = nullptr;
    decltype(&g_settings_schema_unref) schemaUnref = nullptr;
    decltype(&g_settings_schema_list_keys) schemaListKeys = nullptr;
    decltype(&g_settings_schema_get_key) schemaGetKey = nullptr;
    decltype(&g_settings_schema_key_unref) keyUnref = nullptr;
    decltype(&g_settings_schema_key_get_value_type) keyValueType = nullptr;
    decltype(&g_settings_new_full) settingsNew = nullptr;
    decltype(&g_settings_get_strv) getStrv = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_strfreev) strfreev = nullptr;
    decltype(&g_variant_type_equal) variantTypeEqual = nullptr;
};

// Null where GIO is not installed: no schema is, then.
const Gio* gio() {
    static const std::optional<Gio> loaded = []() -> std::optional<Gio> {
        // Kept loaded for the rest of the run, as a linked library would be.
        void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return std::nullopt;
        Gio functions;
        bool complete = true;
        // Found in GIO or in the libraries it loaded (GObject, GLib).
        const auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            complete = complete && function;
        };
        find(functions.schemaSourceGetDefault, "g_settings_schema_source_get_default");
        find(functions.schemaSourceLookup, "g_settings_schema_source_lookup");
        find(functions.schemaUnref, "g_settings_schema_unref");
        find(functions.schemaListKeys, "g_settings_schema_list_keys");
        find(functions.schemaGetKey, "g_settings_schema_get_key");
        find(functions.keyUnref, "g_settings_schema_key_unref");
        find(functions.keyValueType, "g_settings_schema_key_get_value_type");
        find(functions.settingsNew, "g_settings_new_full");
        find(functions.getStrv, "g_settings_get_strv");
        find(functions.objectUnref, "g_object_unref");
        find(functions.strfreev, "g_strfreev");
        find(functions.variantTypeEqual, "g_variant_type_equal");
        if (!complete) return std::nullopt;
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}

// Owns what GIO hands out, released by the function GIO gives for it.
template <class T, auto Gio::*release>
struct Releaser {
    const Gio* g;
    void operator()(T* p) const { (g->*release)(p); }
};
template <class T, auto Gio::*release>
using Owned = std::unique_ptr<T, Releaser<T, release>>;

}  // namespace

std::vector<std::pair<std::string, std::vector<std::string>>> stringLists(const std::string& schemaID) {
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    const Gio* g = gio();
    if (!g) return lists;
    // Asking GSettings for a schema that is not installed aborts the
    // program: it is looked up first.
    GSettingsSchemaSource* source = g->schemaSourceGetDefault();
    if (!source) return lists;
    const Owned<GSettingsSchema, &Gio::schemaUnref> schema(g->schemaSourceLookup(source, schemaID.c_str(), TRUE), {g});
    if (!schema) return lists;
    const Owned<GSettings, &Gio::objectUnref> settings(g->settingsNew(schema.get(), nullptr, nullptr), {g});
    const Owned<gchar*, &Gio::strfreev> keys(g->schemaListKeys(schema.get()), {g});
    for (gchar** key = keys.get(); key && *key; ++key) {
        const Owned<GSettingsSchemaKey, &Gio::keyUnref> info(g->schemaGetKey(schema.get(), *key), {g});
        if (!g->variantTypeEqual(g->keyValueType(info.get()), G_VARIANT_TYPE_STRING_ARRAY)) continue;
        const Owned<gchar*, &Gio::strfreev> values(g->getStrv(settings.get(), *key), {g});
        std::vector<std::string> list;
        for (gchar** value = values.get(); value && *value; ++value) list.emplace_back(*value);
        lists.emplace_back(*key, std::move(list));
    }
    return lists;
}

}  // namespace tessaly::GSettingsReader
