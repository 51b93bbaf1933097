/*
 * Finds GIO's functions at run time and hands out a table of pointers to them. Gio() runs Load()
 * on its first call, and Load() opens the library and has Resolve() fill the table field by field.
 * Callers get the full table or null, so one check of the pointer covers every field.
 */
#include "platform/LazyGio.h"

#include "ProgramInfo.h"

#include <cstdio>
#include <dlfcn.h>

namespace platform {
namespace {

// The soname GIO has had since GLib 2.0; the package that provides it (libglib2.0-0) is
// already a dependency through GLib itself.
constexpr const char* GioLibrary = "libgio-2.0.so.0";

// Function is deduced from the table's field, so the cast takes its type from GIO's own headers;
// dlsym checks no signature.
template <typename Function> bool Resolve(void* library, const char* name, Function& function) {
    // dlsym also finds the symbols of GIO's own dependencies (GObject's g_object_unref).
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function)
        std::fprintf(stderr, SEEKSTRIP_TITLE ": %s has no %s\n", GioLibrary, name);
    return function != nullptr;
}

const GioFunctions* Load() {
    // Never unloaded: GObject's type system cannot be torn down.
    void* library = ::dlopen(GioLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Reading dlerror clears it, so the one result is kept for both the test and the message.
        const char* reason = ::dlerror();
        std::fprintf(stderr, SEEKSTRIP_TITLE ": cannot load %s: %s\n", GioLibrary,
                     reason ? reason : "unknown error");
        return nullptr;
    }
    static GioFunctions functions;
    // The && chain stops at the first missing name: only that one is reported, and the fields
    // after it stay null.
    const bool complete =
        Resolve(library, "g_object_unref", functions.objectUnref) &&
        Resolve(library, "g_app_launch_context_new", functions.appLaunchContextNew) &&
        Resolve(library, "g_app_info_launch_uris", functions.appInfoLaunchUris) &&
        Resolve(library, "g_app_info_get_default_for_uri_scheme",
                functions.appInfoGetDefaultForUriScheme) &&
        Resolve(library, "g_app_info_supports_uris", functions.appInfoSupportsUris) &&
        Resolve(library, "g_file_new_for_path", functions.fileNewForPath) &&
        Resolve(library, "g_file_query_default_handler", functions.fileQueryDefaultHandler) &&
        Resolve(library, "g_file_get_uri", functions.fileGetUri) &&
        Resolve(library, "g_app_info_get_id", functions.appInfoGetId) &&
        Resolve(library, "g_desktop_app_info_new", functions.desktopAppInfoNew) &&
        Resolve(library, "g_desktop_app_info_get_filename", functions.desktopAppInfoGetFilename) &&
        Resolve(library, "g_desktop_app_info_list_actions", functions.desktopAppInfoListActions) &&
        Resolve(library, "g_desktop_app_info_get_action_name",
                functions.desktopAppInfoGetActionName);
    return complete ? &functions : nullptr;
}

} // namespace

const GioFunctions* Gio() {
    // A failed load is kept too: later calls return null without trying again.
    static const GioFunctions* const loaded = Load();
    return loaded;
}

} // namespace platform
