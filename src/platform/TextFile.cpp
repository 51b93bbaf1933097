#include "platform/TextFile.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool ReadTextLines(const QString& path, QStringList& lines, QString& error) {
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("It is a folder, not a file.");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    file.close();

    QStringList read;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const bool terminated = end >= 0;
        if (!terminated)
            end = data.size();
        qsizetype lineEnd = end;
        if (terminated && lineEnd > start && data.at(lineEnd - 1) == '\r')
            --lineEnd;
        read.append(DecodeLine(data.mid(start, lineEnd - start)));
        start = end + 1;
    }
    lines = std::move(read);
    return true;
}

bool WriteTextLines(const QString& path, const QStringList& lines, QString& error) {
    QByteArray data;
    for (QString line : lines) {
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        data.append(EncodeLine(line));
        data.append("\r\n");
    }

    QSaveFile file(path);
    // Writing straight into the old file would cut it on a crash; refuse instead.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace platform
