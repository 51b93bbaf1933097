#include "platform/DesktopAction.h"

namespace platform {

bool IsPrivateWindowAction(const QString& id, const QString& name) {
    for (const QString& text : {id, name}) {
        if (text.contains(QLatin1String("private"), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("incognito"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList ExpandExecForAddress(const QStringList& words, const QString& address) {
    QStringList arguments;
    bool placed = false;
    for (const QString& word : words) {
        QString expanded;
        bool onlyDroppedCodes = true;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            if (c != QLatin1Char('%') || i + 1 == word.size()) {
                expanded.append(c);
                onlyDroppedCodes = false;
                continue;
            }
            const QChar code = word.at(++i);
            if (code == QLatin1Char('%')) {
                expanded.append(code);
                onlyDroppedCodes = false;
            } else if (QStringLiteral("uUfF").contains(code)) {
                // One address, in the first place that asks for it.
                if (!placed) {
                    expanded.append(address);
                    placed = true;
                    onlyDroppedCodes = false;
                }
            }
        }
        if (!onlyDroppedCodes || word.isEmpty())
            arguments.append(expanded);
    }
    if (!placed)
        arguments.append(address);
    return arguments;
}

} // namespace platform
