#include "search/TrayIcon.h"

#include "ProgramInfo.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// The widget through which Qt docks an icon in an XEmbed notification area.
bool IsEmbeddedIcon(const QObject* object) {
    return object->inherits("QSystemTrayIconSys");
}

} // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {
    clickTimer_.setSingleShot(true);
    connect(&clickTimer_, &QTimer::timeout, this, &TrayIcon::Activated);
}

TrayIcon::~TrayIcon() {
    Remove();
}

void TrayIcon::SetMenu(QMenu* menu) {
    menu_ = menu;
    if (icon_)
        icon_->setContextMenu(menu_);
}

void TrayIcon::Show(const QIcon& icon) {
    if (!icon_) {
        icon_ = new QSystemTrayIcon(this);
        icon_->setObjectName(QStringLiteral("seekstripTrayIcon"));
        icon_->setToolTip(QStringLiteral(SEEKSTRIP_TITLE));
        icon_->setContextMenu(menu_);
        // Queued: bringing the strip back removes the icon, which must not happen while
        // the icon is still handling the click that asked for it.
        connect(
            icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    // The first click of a double-click is a click too: waiting out the
                    // double-click time keeps its second click from landing on whatever
                    // takes the icon's place once the strip is back.
                    clickTimer_.start(QApplication::doubleClickInterval());
                } else if (reason == QSystemTrayIcon::DoubleClick) {
                    clickTimer_.stop();
                    emit Activated();
                } else if (reason == QSystemTrayIcon::Context) {
                    OnContextRequest();
                }
            },
            Qt::QueuedConnection);
    }
    icon_->setIcon(icon);
    WatchEvents(true);
    icon_->show();
}

void TrayIcon::Remove() {
    if (!icon_)
        return;
    WatchEvents(false);
    waitingForRelease_ = false;
    clickTimer_.stop();
    // Deleting the icon takes it out of the notification area at once; a hidden one would
    // linger in some hosts.
    delete icon_;
    icon_ = nullptr;
}

bool TrayIcon::IsShown() const {
    return icon_ && icon_->isVisible();
}

void TrayIcon::WatchEvents(bool watch) {
    if (watch == watching_)
        return;
    watching_ = watch;
    if (watch)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TrayIcon::OnContextRequest() {
    // A host that has already seen the whole click reports it now; one that reports the
    // press makes the menu wait for the release.
    if (QApplication::mouseButtons() & Qt::RightButton)
        waitingForRelease_ = true;
    else
        emit MenuRequested();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    if ((press || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        if (press && IsEmbeddedIcon(watched)) {
            // An embedded icon would open its menu on the press; the menu waits for the
            // release instead, and the press goes no further.
            waitingForRelease_ = true;
            return true;
        }
        if (!press && waitingForRelease_) {
            waitingForRelease_ = false;
            // After the release has been delivered: a menu opened in the middle of its
            // delivery would take the rest of it as a click outside and close at once.
            QTimer::singleShot(0, this, &TrayIcon::MenuRequested);
        }
    }
    return QObject::eventFilter(watched, event);
}
