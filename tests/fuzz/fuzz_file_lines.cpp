// Any bytes through platform::FileLines, the one splitter that the settings, engine and
// history readers share: it must give the lines that a byte-by-byte reading of the rule
// gives (an LF ends a line, the CR right before it is dropped and marks the line CR LF, a
// last line without an end is a line, no bytes no lines), each a view into the bytes.
// The oracle walks the bytes itself on purpose: it shares no code with the splitter.

#include "FuzzSupport.h"
#include "platform/TextFile.h"

#include <QList>
#include <cstddef>
#include <cstdint>

namespace {

struct Expected {
    QByteArray text;
    bool crlf;
};

QList<Expected> ByteByByte(const QByteArray& bytes) {
    QList<Expected> lines;
    QByteArray current;
    bool open = false; // bytes seen since the last LF
    for (const char c : bytes) {
        if (c != '\n') {
            current.append(c);
            open = true;
            continue;
        }
        const bool crlf = current.endsWith('\r');
        if (crlf)
            current.chop(1);
        lines.append({current, crlf});
        current.clear();
        open = false;
    }
    if (open)
        lines.append({current, false});
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of its own, so that a view past its end is one AddressSanitizer sees.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<Expected> expected = ByteByByte(bytes);

    platform::FileLines lines(bytes);
    platform::FileLine line;
    qsizetype count = 0;
    while (lines.Next(line)) {
        if (count == expected.size())
            fuzz::Fail(QStringLiteral("more lines than the %1 of the rule").arg(expected.size()));
        const Expected& want = expected.at(count);
        if (line.text.data() < bytes.constData() ||
            line.text.data() + line.text.size() > bytes.constData() + bytes.size())
            fuzz::Fail(QStringLiteral("line %1 is no view into the bytes").arg(count));
        if (line.text != want.text || line.crlf != want.crlf)
            fuzz::Fail(QStringLiteral("line %1 is %2 (CR LF %3), the rule gives %4 (CR LF %5)")
                           .arg(count)
                           .arg(fuzz::Show(QString::fromLatin1(line.text)))
                           .arg(line.crlf)
                           .arg(fuzz::Show(QString::fromLatin1(want.text)))
                           .arg(want.crlf));
        ++count;
    }
    if (count != expected.size())
        fuzz::Fail(QStringLiteral("%1 lines, the rule gives %2").arg(count).arg(expected.size()));
    if (!lines.AtEnd())
        fuzz::Fail(QStringLiteral("lines left after the last"));
    return 0;
}
