// Loads the network module as the program does, from the folder this program was copied
// to (ROOT/program/bin), and prints what came of it: "loaded" or "refused: <why>", then
// "mapped" when a library from anywhere below ROOT is in its memory (read from
// /proc/self/maps), else "not mapped".

#include "platform/WebAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QString whyNot;
    const bool loaded = platform::net::Network(&whyNot) != nullptr;
    std::printf("%s\n", loaded ? "loaded" : qUtf8Printable(QStringLiteral("refused: ") + whyNot));
    QFile maps(QStringLiteral("/proc/self/maps"));
    QDir root(QCoreApplication::applicationDirPath());
    root.cdUp();
    root.cdUp();
    const QByteArray below = QFile::encodeName(root.absolutePath()) + '/';
    bool mapped = false;
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n'))
            mapped = mapped || (line.contains(below) && line.endsWith(".so"));
    }
    std::printf("%s\n", mapped ? "mapped" : "not mapped");
    return 0;
}
