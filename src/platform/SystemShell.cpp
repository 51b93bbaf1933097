#include "platform/SystemShell.h"

#include "platform/DesktopAction.h"
#include "platform/LazyGio.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <memory>
#include <sched.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {
namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const { Gio()->objectUnref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

struct GErrorHolder {
    GError* error = nullptr;
    ~GErrorHolder() { g_clear_error(&error); }
};

// Hands `uris` to `handler`; GIO builds the handler's argument vector itself, so each
// address is one argument and no shell ever reads it.
int Launch(const GioFunctions& gio, GAppInfo* handler, const QByteArray& uri) {
    GList* uris = g_list_append(nullptr, const_cast<char*>(uri.constData()));
    GObjectPtr<GAppLaunchContext> context(gio.appLaunchContextNew());
    GErrorHolder launchError;
    const gboolean started =
        gio.appInfoLaunchUris(handler, uris, context.get(), &launchError.error);
    g_list_free(uris);
    return started ? OpenSucceeded : OpenFailed;
}

int OpenUri(const GioFunctions& gio, const QByteArray& address, const char* scheme) {
    GObjectPtr<GAppInfo> handler(gio.appInfoGetDefaultForUriScheme(scheme));
    if (!handler)
        return OpenNoHandler;
    return Launch(gio, handler.get(), address);
}

// Opens a local file with the handler of its content type. `uri` is what the handler gets:
// the file's own address, or the caller's file:// address with its #anchor kept.
int OpenLocalFile(const GioFunctions& gio, const QString& path, QByteArray uri) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return OpenFileNotFound;
    const QByteArray localPath = QFile::encodeName(path);
    GObjectPtr<GFile> file(gio.fileNewForPath(localPath.constData()));
    GErrorHolder lookupError;
    GObjectPtr<GAppInfo> handler(
        gio.fileQueryDefaultHandler(file.get(), nullptr, &lookupError.error));
    if (!handler)
        return OpenNoHandler;
    if (uri.isEmpty() || !gio.appInfoSupportsUris(handler.get())) {
        char* own = gio.fileGetUri(file.get());
        uri = own;
        g_free(own);
    }
    return Launch(gio, handler.get(), uri);
}

int OpenPath(const GioFunctions& gio, const QString& address, const QString& directory) {
    if (address.isEmpty())
        return OpenFileNotFound;
    return OpenLocalFile(gio, QDir(directory).absoluteFilePath(address), {});
}

// Desktops rarely register a handler for x-scheme-handler/file: a file:// address (the
// help page) goes to the handler of the file's content type, as a file manager would do.
bool IsFileScheme(const char* scheme) {
    return g_ascii_strcasecmp(scheme, "file") == 0;
}

// Reaps a started program when it ends, so it never lingers as a zombie. The pidfd becomes
// readable when the child exits; the notifier then collects it and removes itself.
bool ReapWhenDone(pid_t pid) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return false;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, pid] {
        notifier->setEnabled(false);
        ::waitpid(pid, nullptr, WNOHANG);
        ::close(fd);
        notifier->deleteLater();
    });
    return true;
}

// Starts the browser in a session of its own; the strip never waits for it. posix_spawn
// (vfork and exec) costs a fraction of a full fork of the strip, which copies the pages of
// a large history, and it reports a failed exec to the caller.
StartResult SpawnDetached(const QString& executable, const QStringList& arguments) {
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<size_t>(arguments.size()) + 1);
    storage.push_back(QFile::encodeName(executable));
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray& each : storage)
        argv.push_back(each.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv.front(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error == ENOENT)
        return StartResult::NotFound;
    if (error != 0)
        return StartResult::Failed;
    // The new process starts on this CPU, and this thread, woken as soon as the exec is
    // under way, would take the CPU back from it for the strip's own work (bringing the
    // box up to date and drawing it). The browser goes first: measured, a search's
    // browser started 0.2 ms sooner, and the strip's repaint waits that long.
    sched_yield();
    if (!ReapWhenDone(pid)) {
        // No pidfd (a kernel before 5.3): wait for the child on a thread of its own.
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    }
    return StartResult::Started;
}

// The Exec line of the desktop entry's private-window action as the entry holds it, not yet
// split (ExpandExecForAddress splits it once the address is in); empty when there is none.
QString PrivateActionExec(const GioFunctions& gio, GDesktopAppInfo* entry) {
    const char* const* actions = gio.desktopAppInfoListActions(entry);
    const char* file = gio.desktopAppInfoGetFilename(entry);
    if (!actions || !file)
        return {};
    for (; *actions; ++actions) {
        char* name = gio.desktopAppInfoGetActionName(entry, *actions);
        const bool isPrivate =
            IsPrivateWindowAction(QString::fromUtf8(*actions), QString::fromUtf8(name));
        g_free(name);
        if (!isPrivate)
            continue;
        // GIO launches an action without an address; its Exec line is read here so that
        // the address can go into it.
        GKeyFile* keys = g_key_file_new();
        QString exec;
        const QByteArray group = QByteArray("Desktop Action ") + *actions;
        if (g_key_file_load_from_file(keys, file, G_KEY_FILE_NONE, nullptr)) {
            char* value = g_key_file_get_string(keys, group.constData(), "Exec", nullptr);
            exec = QString::fromUtf8(value).trimmed();
            g_free(value);
        }
        g_key_file_free(keys);
        if (!exec.isEmpty())
            return exec;
    }
    return {};
}

} // namespace

PrivateOpenResult SystemShell::OpenPrivate(const QString& address) {
    const GioFunctions* gio = Gio();
    if (!gio)
        return PrivateOpenResult::Failed;
    const QByteArray bytes = address.toUtf8();
    char* scheme = g_uri_parse_scheme(bytes.constData());
    if (!scheme)
        return PrivateOpenResult::NoHandler;
    GObjectPtr<GAppInfo> handler(gio->appInfoGetDefaultForUriScheme(scheme));
    g_free(scheme);
    if (!handler)
        return PrivateOpenResult::NoHandler;
    const char* id = gio->appInfoGetId(handler.get());
    GObjectPtr<GDesktopAppInfo> entry(id ? gio->desktopAppInfoNew(id) : nullptr);
    const QString exec = entry ? PrivateActionExec(*gio, entry.get()) : QString();
    if (exec.isEmpty())
        return PrivateOpenResult::NoPrivateWindow;
    QStringList arguments = ExpandExecForAddress(exec, address);
    if (arguments.isEmpty()) // a line that cannot be split: nothing is started
        return PrivateOpenResult::Failed;
    const QString program = arguments.takeFirst();
    switch (StartProgram(program, arguments)) {
    case StartResult::Started:
        return PrivateOpenResult::Started;
    case StartResult::NotFound:
        return PrivateOpenResult::NotFound;
    case StartResult::Failed:
        break;
    }
    return PrivateOpenResult::Failed;
}

int SystemShell::Open(QObject* /*owner*/, const QString& address, const QString& directory) {
    const GioFunctions* gio = Gio();
    if (!gio)
        return OpenFailed;
    // GIO works on bytes; an address with characters outside ASCII is passed as UTF-8,
    // which is what the desktop's handlers expect.
    const QByteArray bytes = address.toUtf8();
    if (char* scheme = g_uri_parse_scheme(bytes.constData())) {
        const int result = IsFileScheme(scheme)
                               ? OpenLocalFile(*gio, QUrl(address).toLocalFile(), bytes)
                               : OpenUri(*gio, bytes, scheme);
        g_free(scheme);
        return result;
    }
    return OpenPath(*gio, address, directory);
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
    return SpawnDetached(executable, arguments);
}

} // namespace platform
