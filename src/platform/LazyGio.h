#pragma once

// GIO is needed only when an address is handed to the desktop's default handler, never to
// show the strip. Linking it would load seven libraries (GIO, GObject, GModule, libffi,
// libmount, libblkid, libselinux) and resolve their symbols before the first frame on
// every start; the shell loads it on its first use instead (docs/PERFORMANCE.md).

// GIO's headers use the name "signals", which Qt defines as a keyword: kept from Qt's
// headers that come after, and set aside for GIO's where Qt's came first.
#ifndef QT_NO_KEYWORDS
#define QT_NO_KEYWORDS
#endif
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace platform {

// The GIO functions the shell calls, resolved from the loaded library.
struct GioFunctions {
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_app_launch_context_new) appLaunchContextNew = nullptr;
    decltype(&g_app_info_launch_uris) appInfoLaunchUris = nullptr;
    decltype(&g_app_info_get_default_for_uri_scheme) appInfoGetDefaultForUriScheme = nullptr;
    decltype(&g_app_info_supports_uris) appInfoSupportsUris = nullptr;
    decltype(&g_file_new_for_path) fileNewForPath = nullptr;
    decltype(&g_file_query_default_handler) fileQueryDefaultHandler = nullptr;
    decltype(&g_file_get_uri) fileGetUri = nullptr;
    // For private windows: the default handler's desktop entry and its actions.
    decltype(&g_app_info_get_id) appInfoGetId = nullptr;
    decltype(&g_desktop_app_info_new) desktopAppInfoNew = nullptr;
    decltype(&g_desktop_app_info_get_filename) desktopAppInfoGetFilename = nullptr;
    decltype(&g_desktop_app_info_list_actions) desktopAppInfoListActions = nullptr;
    decltype(&g_desktop_app_info_get_action_name) desktopAppInfoGetActionName = nullptr;
};

// Loads GIO on the first call and keeps it loaded. Null when the library or one of its
// functions is missing (said once on standard error); the shell then cannot open.
const GioFunctions* Gio();

} // namespace platform
