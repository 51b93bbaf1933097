#include "search/ProgramLifetime.h"

#include "ProgramInfo.h"
#include "core/modSearch.h"
#include "platform/Dialogs.h"
#include "platform/SingleInstance.h"
#include "platform/x11/X11WindowSystem.h"
#include "search/frmSearch.h"

#include <QApplication>
#include <QDialog>
#include <cstdio>

namespace {

void CloseOpenDialogs() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(window) && window->isVisible())
            window->close();
    }
}

} // namespace

void ProgramLifetime::TellOnce(QStringList notes) {
    notes.removeAll(QString());
    if (!notes.isEmpty())
        modSearch::ShowMessage(nullptr, notes.join(QStringLiteral("\n\n")), QString(),
                               platform::MsgIcon::Information);
}

void ProgramLifetime::RequestEnd() {
    endRequested_ = true;
    // A box that is open now holds the program: one of the start-up, or one of "E&xit"
    // itself (the settings could not be written), which would keep an Exit that has begun
    // from ever ending.
    CloseOpenDialogs();
    if (!startupDone_)
        return;
    if (frmSearch::Exists())
        frmSearch::Instance().Exit();
    else
        QCoreApplication::quit();
}

bool ProgramLifetime::FinishStartup() {
    startupDone_ = true;
    if (!endRequested_)
        return false;
    if (frmSearch::Exists())
        frmSearch::Instance().Exit();
    return true;
}

void ProgramLifetime::ComeForward(const platform::Activation& launcher) {
    frmSearch& strip = frmSearch::Instance();
    // The later start's launcher token goes to the window manager with the request to
    // activate, so that focus-stealing prevention lets the strip have the focus.
    const QByteArray startupId = launcher.X11StartupId();
    platform::BeginStartupActivation(&strip, startupId);
    if (strip.IsPutAway())
        strip.restoreMe();
    else {
        strip.raise();
        strip.FocusSearchBox();
    }
    platform::EndStartupActivation(&strip, startupId);
}

void ProgramLifetime::ReportFileError(const QString& path, const QString& reason) {
    if (endRequested_) { // ending: nobody is there to answer a box
        std::fprintf(stderr, SEEKSTRIP_TITLE ": %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(reason));
        return;
    }
    QObject* owner = frmSearch::Exists() ? &frmSearch::Instance() : nullptr;
    dialogs_.Message(
        owner,
        QStringLiteral(SEEKSTRIP_TITLE " could not use the file %1.\n\n%2").arg(path, reason),
        QString(), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
}
