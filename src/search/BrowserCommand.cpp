/*
 * Turns the browser setting and an address into a program and an argument list, without a shell.
 * ParseBrowserCommand either takes the setting whole or has SplitCommandWords cut it up;
 * ParsePrivateBrowserCommand builds on that result and looks up the extra argument by program
 * name. In both, the address stays one argument and comes last, which the private variant relies
 * on.
 */
#include "search/BrowserCommand.h"

#include <QFileInfo>

namespace {

struct PrivateArgument {
    const char* program;
    const char* argument;
};

// Only browsers whose own documentation gives the argument.
constexpr PrivateArgument PrivateArguments[] = {
    {"firefox", "--private-window"},         {"firefox-esr", "--private-window"},
    {"librewolf", "--private-window"},       {"chromium", "--incognito"},
    {"chromium-browser", "--incognito"},     {"google-chrome", "--incognito"},
    {"google-chrome-stable", "--incognito"}, {"brave-browser", "--incognito"},
    {"microsoft-edge", "--inprivate"},       {"microsoft-edge-stable", "--inprivate"},
    {"epiphany", "--incognito-mode"},        {"epiphany-browser", "--incognito-mode"},
};

} // namespace

QStringList SplitCommandWords(const QString& text) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // A quote starts a word even with nothing inside, so `a "" b` gives three words, the
            // middle one empty.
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
    // The last word has no blank after it to end it. With an unclosed quote it holds the rest of
    // the text, blanks included.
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
    // A blank setting leaves Program empty, with the address as the only argument.
    if (!words.isEmpty())
        command.Program = words.takeFirst();
    command.Arguments = words;
    command.Arguments.append(address);
    return command;
}

QString PrivateWindowArgument(const QString& program) {
    // The directory is dropped and the rest must match exactly, case included: /usr/bin/firefox is
    // found, Firefox is not.
    const QString name = QFileInfo(program).fileName();
    for (const PrivateArgument& known : PrivateArguments) {
        if (name == QLatin1String(known.program))
            return QLatin1String(known.argument);
    }
    return {};
}

BrowserCommand
ParsePrivateBrowserCommand(const QString& browserPath, const QString& address,
                           const std::function<bool(const QString&)>& isExistingFile) {
    BrowserCommand command = ParseBrowserCommand(browserPath, address, isExistingFile);
    const QString argument = PrivateWindowArgument(command.Program);
    if (argument.isEmpty())
        return {};
    // The last argument, the address, is left out of the search, so text equal to the option
    // cannot pass for it. "firefox -P work" becomes -P, work, --private-window, address.
    if (!command.Arguments.first(command.Arguments.size() - 1).contains(argument))
        command.Arguments.insert(command.Arguments.size() - 1, argument);
    return command;
}
