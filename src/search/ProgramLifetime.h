#pragma once

// The program's start-up and end as the user meets them: a request from outside to end
// (a signal: kill, Ctrl+C, logout) ends it the way "E&xit" does, settings written and
// icon removed; a later start of the program brings the strip forward; a file that cannot
// be used is reported in a box while someone can answer it.

#include <QString>
#include <QStringList>

namespace platform {
struct Activation;
class Dialogs;
} // namespace platform

class ProgramLifetime {
  public:
    explicit ProgramLifetime(platform::Dialogs& dialogs) : dialogs_(dialogs) {}

    // A request to end. Boxes that are open now are closed; after the start-up the program
    // ends as "E&xit" does. During the start-up it cannot end there (quitting does nothing
    // before the event loop runs, and the files may not all be read yet): the request is
    // kept for FinishStartup.
    void RequestEnd();
    // The start-up is done. True when an end was requested during it: the program has
    // then ended as "E&xit" does, and its event loop must not start.
    bool FinishStartup();

    // What the start has to tell the user about where the files are (why the files
    // beside the program are not used, what an upgrade copied), in one box; nothing for
    // empty notes.
    static void TellOnce(QStringList notes);

    // A later start of the program, with its launcher's token: the strip comes forward
    // with the focus (or back from hiding).
    static void ComeForward(const platform::Activation& launcher);

    // A file of the program that could not be read or written. From an end request on
    // the report goes to stderr: a logout must not wait for someone to answer a box, or
    // the session manager kills the program before it has ended.
    void ReportFileError(const QString& path, const QString& reason);

  private:
    platform::Dialogs& dialogs_;
    bool startupDone_ = false;
    bool endRequested_ = false;
};
