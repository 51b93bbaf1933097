#include "platform/DesktopAction.h"

#include <glib.h>

namespace platform {

bool IsPrivateWindowAction(const QString& id, const QString& name) {
    for (const QString& text : {id, name}) {
        if (text.contains(QLatin1String("private"), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("incognito"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace {

// The text as one word for a shell: in single quotes, a single quote in it written '\''
// (what g_shell_quote gives).
QString ShellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

enum class Quoting { None, Single, Double };

// What stands for the address where the line is quoted as `quoting`. Outside quotes the
// address is quoted once, to be one argument after the split. Inside quotes the part goes
// to a program that reads it as a shell does (sh -c "..."): the split must leave the address
// quoted for that shell, so the quotes around the code are closed, the quoted address is
// quoted once more for the split, and the quotes are opened again.
QString AddressFor(Quoting quoting, const QString& address) {
    switch (quoting) {
    case Quoting::None:
        return ShellQuoted(address);
    case Quoting::Single:
        return QLatin1Char('\'') + ShellQuoted(ShellQuoted(address)) + QLatin1Char('\'');
    case Quoting::Double:
        return QLatin1Char('"') + ShellQuoted(ShellQuoted(address)) + QLatin1Char('"');
    }
    return {};
}

} // namespace

QStringList ExpandExecForAddress(const QString& exec, const QString& address) {
    QString line;
    bool placed = false;
    Quoting quoting = Quoting::None;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            const QChar code = exec.at(++i);
            if (code == QLatin1Char('%')) {
                line.append(code);
            } else if (QStringLiteral("uUfF").contains(code) && !placed) {
                // One address, in the first place that asks for it.
                line.append(AddressFor(quoting, address));
                placed = true;
            }
            continue;
        }
        line.append(c);
        // Where the split will see quotes: outside single quotes, a backslash before a quote
        // or a backslash takes it out of the count.
        if (c == QLatin1Char('\\') && quoting != Quoting::Single && i + 1 < exec.size() &&
            QStringLiteral("\\\"'").contains(exec.at(i + 1))) {
            line.append(exec.at(++i));
        } else if (c == QLatin1Char('\'') && quoting != Quoting::Double) {
            quoting = quoting == Quoting::Single ? Quoting::None : Quoting::Single;
        } else if (c == QLatin1Char('"') && quoting != Quoting::Single) {
            quoting = quoting == Quoting::Double ? Quoting::None : Quoting::Double;
        }
    }
    if (!placed)
        line += QLatin1Char(' ') + ShellQuoted(address);
    gchar** argv = nullptr;
    QStringList arguments;
    if (g_shell_parse_argv(line.toUtf8().constData(), nullptr, &argv, nullptr)) {
        for (gchar** word = argv; *word; ++word)
            arguments.append(QString::fromUtf8(*word));
    }
    g_strfreev(argv);
    return arguments;
}

} // namespace platform
