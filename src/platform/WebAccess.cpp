#include "platform/WebAccess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace platform::net {

namespace {

// Beside the executable (a build), then where an installed copy keeps it, from the
// executable's folder (bin/../lib/seekstrip).
QStringList ModulePlaces() {
    const QString name = QStringLiteral("libseekstrip-network.so");
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return {folder + name, folder + QStringLiteral(SEEKSTRIP_MODULES_FROM_BINDIR "/") + name};
}

Fetcher* LoadModule(QString& whyNot) {
    QStringList tried;
    for (const QString& path : ModulePlaces()) {
        if (!QFileInfo::exists(path))
            continue;
        QLibrary module(path);
        using Create = Fetcher* (*)();
        const auto create =
            reinterpret_cast<Create>(module.resolve("seekstrip_create_network_fetcher"));
        if (create)
            return create(); // the module stays loaded: QLibrary does not unload on destruction
        tried.append(module.errorString());
    }
    whyNot = tried.isEmpty()
                 ? QStringLiteral("The network module libseekstrip-network.so was not found")
                 : tried.join(QLatin1Char('\n'));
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
