#include "dialogs/WebProgress.h"

#include <QProgressDialog>

namespace dialogs {

QProgressDialog* ShowWebProgress(QWidget* over, const QString& title, const QString& address) {
    auto* progress =
        new QProgressDialog(over, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    progress->setObjectName(QStringLiteral("WebProgress"));
    progress->setWindowTitle(title);
    progress->setLabelText(QStringLiteral("Reading the search engine of %1 ...").arg(address));
    progress->setCancelButtonText(QStringLiteral("Cancel"));
    // No steps to count: a busy bar.
    progress->setRange(0, 0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(WebProgressDelayMs);
    // The first value starts the clock that shows the window.
    progress->setValue(0);
    return progress;
}

void EndWebProgress(QProgressDialog* progress) {
    // Its deletion may wait for a message box's own event loop to end; the timer that shows
    // it must not fire meanwhile.
    progress->reset();
    progress->hide();
    progress->deleteLater();
}

} // namespace dialogs
