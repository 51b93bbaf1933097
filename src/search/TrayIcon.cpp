#include "search/TrayIcon.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

TrayIcon::~TrayIcon() {
    Remove();
}

void TrayIcon::Show(const QIcon& icon) {
    if (!icon_) {
        icon_ = new QSystemTrayIcon(this);
        icon_->setObjectName(QStringLiteral("seekstripTrayIcon"));
        icon_->setToolTip(QStringLiteral("Seekstrip"));
        connect(icon_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick)
                        emit DoubleClicked();
                    else if (reason == QSystemTrayIcon::Context)
                        OnContextRequest();
                });
    }
    icon_->setIcon(icon);
    icon_->show();
}

void TrayIcon::Remove() {
    if (!icon_)
        return;
    if (waitingForRelease_) {
        qApp->removeEventFilter(this);
        waitingForRelease_ = false;
    }
    // Deleting the icon takes it out of the notification area at once; a hidden one would
    // linger in some hosts.
    delete icon_;
    icon_ = nullptr;
}

bool TrayIcon::IsShown() const {
    return icon_ && icon_->isVisible();
}

void TrayIcon::OnContextRequest() {
    // An embedded (XEmbed) icon reports the context request on the press of the right
    // button; the menu waits for its release. Other hosts report it when they have already
    // seen the whole click.
    if (!(QGuiApplication::mouseButtons() & Qt::RightButton)) {
        emit MenuRequested();
        return;
    }
    if (!waitingForRelease_) {
        waitingForRelease_ = true;
        qApp->installEventFilter(this);
    }
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (waitingForRelease_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        waitingForRelease_ = false;
        qApp->removeEventFilter(this);
        // After the release has been delivered: a menu opened in the middle of its delivery
        // would take the rest of it as a click outside and close at once.
        QTimer::singleShot(0, this, &TrayIcon::MenuRequested);
    }
    return QObject::eventFilter(watched, event);
}
