// Loads the network module as the program does, from the folder this program was copied
// to, and prints what came of it: "loaded" or "refused: <why>", then "mapped" when a
// library of that folder is in its memory (read from /proc/self/maps), else "not mapped".

#include "platform/WebAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QString whyNot;
    const bool loaded = platform::net::Network(&whyNot) != nullptr;
    std::printf("%s\n", loaded ? "loaded" : qUtf8Printable(QStringLiteral("refused: ") + whyNot));
    QFile maps(QStringLiteral("/proc/self/maps"));
    const QByteArray planted =
        QFile::encodeName(QCoreApplication::applicationDirPath()) + "/libseekstrip-network.so";
    const bool mapped = maps.open(QIODevice::ReadOnly) && maps.readAll().contains(planted);
    std::printf("%s\n", mapped ? "mapped" : "not mapped");
    return 0;
}
