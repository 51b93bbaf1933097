#pragma once

// Helpers for driving windows that run their own event loop (a modal dialog) or close
// themselves later (a dialog deleted on close), and the fake strip the dialogs reach.

#include "Fakes.h"
#include "core/modSearch.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `step` as soon as a modal dialog is up; closes that dialog after the step if the
// step did not (a failed check returns early), so the caller's exec() always returns.
inline void WhenModal(std::function<void(QWidget*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<QWidget> guard(modal);
        step(modal);
        if (guard && guard->isVisible())
            guard->close();
    });
    timer->start();
}

// The fake strip, with an icon of its own for the dialogs to take, as the main window.
inline void UseFakeStrip(fakes::FakeProgram& program) {
    QPixmap icon(16, 16);
    icon.fill(Qt::darkCyan);
    program.strip.icon = QIcon(icon);
    program.strip.Install();
    modSearch::InitSafeChars();
}

// Lets a closed window that deletes itself on close be gone.
inline void Flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
