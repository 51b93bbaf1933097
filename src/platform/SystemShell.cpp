// GIO's headers use the name "signals", which Qt would otherwise define as a keyword.
#define QT_NO_KEYWORDS

#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gio/gio.h>
#include <memory>

namespace platform {
namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

struct GErrorHolder {
    GError* error = nullptr;
    ~GErrorHolder() { g_clear_error(&error); }
};

// Hands `uris` to `handler`; GIO builds the handler's argument vector itself, so each
// address is one argument and no shell ever reads it.
int Launch(GAppInfo* handler, const QByteArray& uri) {
    GList* uris = g_list_append(nullptr, const_cast<char*>(uri.constData()));
    GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    GErrorHolder launchError;
    const gboolean started =
        g_app_info_launch_uris(handler, uris, context.get(), &launchError.error);
    g_list_free(uris);
    return started ? OpenSucceeded : OpenFailed;
}

int OpenUri(const QByteArray& address, const char* scheme) {
    GObjectPtr<GAppInfo> handler(g_app_info_get_default_for_uri_scheme(scheme));
    if (!handler)
        return OpenNoHandler;
    return Launch(handler.get(), address);
}

int OpenPath(const QString& address, const QString& directory) {
    const QString path = QDir(directory).absoluteFilePath(address);
    if (address.isEmpty() || !QFileInfo::exists(path))
        return OpenFileNotFound;
    const QByteArray localPath = QFile::encodeName(path);
    GObjectPtr<GFile> file(g_file_new_for_path(localPath.constData()));
    GErrorHolder lookupError;
    GObjectPtr<GAppInfo> handler(
        g_file_query_default_handler(file.get(), nullptr, &lookupError.error));
    if (!handler)
        return OpenNoHandler;
    char* uri = g_file_get_uri(file.get());
    const QByteArray fileUri(uri);
    g_free(uri);
    return Launch(handler.get(), fileUri);
}

} // namespace

int SystemShell::Open(QObject* /*owner*/, const QString& address, const QString& directory) {
    // GIO works on bytes; an address with characters outside ASCII is passed as UTF-8,
    // which is what the desktop's handlers expect.
    const QByteArray bytes = address.toUtf8();
    if (char* scheme = g_uri_parse_scheme(bytes.constData())) {
        const int result = OpenUri(bytes, scheme);
        g_free(scheme);
        return result;
    }
    return OpenPath(address, directory);
}

StartResult SystemShell::StartProgram(const QString& program, const QStringList& arguments) {
    QString executable;
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        if (!info.exists() || info.isDir())
            return StartResult::NotFound;
        executable = info.absoluteFilePath();
    } else {
        executable = program.isEmpty() ? QString() : QStandardPaths::findExecutable(program);
        if (executable.isEmpty())
            return StartResult::NotFound;
    }
    // Detached: the browser outlives the strip and the strip never waits for it.
    return QProcess::startDetached(executable, arguments) ? StartResult::Started
                                                          : StartResult::Failed;
}

} // namespace platform
