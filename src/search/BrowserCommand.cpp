#include "search/BrowserCommand.h"

QStringList SplitCommandWords(const QString& text) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

BrowserCommand ParseBrowserCommand(const QString& browserPath, const QString& address,
                                   const std::function<bool(const QString&)>& isExistingFile) {
    if (!browserPath.isEmpty() && isExistingFile(browserPath))
        return {browserPath, {address}};
    QStringList words = SplitCommandWords(browserPath);
    BrowserCommand command;
    if (!words.isEmpty())
        command.Program = words.takeFirst();
    command.Arguments = words;
    command.Arguments.append(address);
    return command;
}
