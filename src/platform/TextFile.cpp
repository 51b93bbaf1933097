#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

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
    read.reserve(std::count(data.cbegin(), data.cend(), '\n') + 1);
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const bool terminated = end >= 0;
        if (!terminated)
            end = data.size();
        qsizetype lineEnd = end;
        if (terminated && lineEnd > start && data.at(lineEnd - 1) == '\r')
            --lineEnd;
        // A view of the line, not a copy: DecodeLine makes the one copy that is kept.
        read.append(DecodeLine(QByteArray::fromRawData(data.constData() + start, lineEnd - start)));
        start = end + 1;
    }
    lines = std::move(read);
    return true;
}

namespace {

// The history is rewritten whole after every search, up to 32,767 lines: a line of plain
// ASCII without a line break, nearly every line, is the same bytes in every encoding and
// is copied straight into the file's bytes with its CR LF. Anything else appends nothing
// and says so.
bool AppendPlainAsciiLine(QByteArray& data, const QString& line) {
    const qsizetype length = line.size();
    const auto* in = reinterpret_cast<const char16_t*>(line.constData());
    // Loops without early exits, which the compiler turns into vector code.
    char16_t bits = 0;
    char16_t breaks = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t code = in[i];
        bits |= code;
        breaks |= char16_t(code == u'\r') | char16_t(code == u'\n');
    }
    if (bits >= 0x80 || breaks)
        return false;
    const qsizetype start = data.size();
    data.resize(start + length + 2);
    char* out = data.data() + start;
    for (qsizetype i = 0; i < length; ++i)
        out[i] = static_cast<char>(in[i]);
    out[length] = '\r';
    out[length + 1] = '\n';
    return true;
}

} // namespace

bool WriteTextLines(const QString& path, const QStringList& lines, QString& error) {
    QByteArray data;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    data.reserve(size); // the exact size unless some line is written in UTF-8
    for (const QString& line : lines) {
        if (!AppendPlainAsciiLine(data, line)) {
            QString text = line;
            text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            data.append(EncodeLine(text));
            data.append("\r\n", 2);
        }
    }

    return ReplaceFileAtomically(path, data, error);
}

} // namespace platform
