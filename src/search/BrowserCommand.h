#pragma once

// How the chosen browser is started without a shell. BrowserPath + " " + address reads as
// a command line; it is taken apart into a program and a list of arguments, so that
// nothing typed into the search box can ever run a command.

#include <QString>
#include <QStringList>
#include <functional>

struct BrowserCommand {
    QString Program;
    QStringList Arguments;

    bool operator==(const BrowserCommand&) const = default;
};

// When `browserPath` as a whole names an existing file, that file is the program and the
// address its one argument (so a path with blanks needs no quotes). Otherwise the path is
// split into words at blanks, double quotes grouping words (and removed), nothing else
// interpreted; the first word is the program, the others its first arguments, and the
// address follows as one more argument.
BrowserCommand ParseBrowserCommand(const QString& browserPath, const QString& address,
                                   const std::function<bool(const QString&)>& isExistingFile);

// The argument that opens a private window, for the browsers known to have one, found by
// the program's file name (firefox: "--private-window", chromium: "--incognito" ...);
// empty for any other program.
QString PrivateWindowArgument(const QString& program);

// The command for a private window: ParseBrowserCommand's, with the browser's private-window
// argument right before the address (once: not again when BrowserPath already holds it).
// Empty Program when the browser has no such argument.
BrowserCommand
ParsePrivateBrowserCommand(const QString& browserPath, const QString& address,
                           const std::function<bool(const QString&)>& isExistingFile);

// Splits at blanks (spaces and tabs), double quotes grouping; an empty pair of quotes is
// an empty word.
QStringList SplitCommandWords(const QString& text);
