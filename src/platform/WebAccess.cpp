#include "platform/WebAccess.h"

#include "platform/ProgramFolder.h"
#include "platform/Trust.h"

#include <QFile>
#include <QStringList>
#include <dlfcn.h>
#include <unistd.h>

namespace platform::net {

namespace {

// Code runs as the user, so the module is loaded only from where no one else could have
// put it: beside the executable (a build folder of the user's own), then the folder an
// installed copy keeps it in, reached from the executable's folder (a package installs
// under another prefix than the build was made for), then as fixed when the program was
// built. Each place, and the file in it, must pass the trust rule (platform/Trust.h),
// checked on the file that was opened.
QList<QByteArray> ModuleFolders() {
    const QByteArray executable = QFile::encodeName(ExecutableFolder());
    if (executable.isEmpty())
        return {QByteArrayLiteral(SEEKSTRIP_INSTALL_MODULEDIR)};
    return {executable, executable + "/" SEEKSTRIP_MODULES_FROM_BINDIR,
            QByteArrayLiteral(SEEKSTRIP_INSTALL_MODULEDIR)};
}

Fetcher* LoadModule(QString& whyNot) {
    const QByteArray name = "libseekstrip-network.so";
    QStringList refused;
    for (const QByteArray& folder : ModuleFolders()) {
        if (folder.isEmpty())
            continue;
        QString why;
        const int fd = OpenTrusted(folder, name, why);
        if (fd < 0) {
            if (QFile::exists(QFile::decodeName(folder + '/' + name)))
                refused << why;
            continue;
        }
        // Loaded through the descriptor that was checked, so that the file loaded is the
        // one that passed, not whatever stands at its name a moment later.
        const QByteArray opened = "/proc/self/fd/" + QByteArray::number(fd);
        void* module = ::dlopen(opened.constData(), RTLD_NOW | RTLD_LOCAL);
        ::close(fd);
        if (!module) {
            refused << QString::fromLocal8Bit(::dlerror());
            continue;
        }
        // The module stays loaded for the run: its fetcher lives on.
        using Create = Fetcher* (*)();
        if (const auto create =
                reinterpret_cast<Create>(::dlsym(module, "seekstrip_create_network_fetcher")))
            return create();
        refused << QString::fromLocal8Bit(::dlerror());
    }
    whyNot = refused.isEmpty()
                 ? QStringLiteral("The network module libseekstrip-network.so was not found")
                 : refused.join(QLatin1Char('\n'));
    // A module passed over for its place is worth a word, once a run, also where the
    // caller shows none (suggestions while typing).
    static bool said = false;
    if (!refused.isEmpty() && !said) {
        said = true;
        qWarning("%s", qUtf8Printable(whyNot));
    }
    return nullptr;
}

} // namespace

Fetcher* Network(QString* whyNot) {
    // Loaded once; a failure is tried again on the next call, as the user asks again.
    static Fetcher* loaded = nullptr;
    if (!loaded) {
        QString reason;
        loaded = LoadModule(reason);
        if (!loaded && whyNot)
            *whyNot = reason;
    }
    return loaded;
}

} // namespace platform::net
