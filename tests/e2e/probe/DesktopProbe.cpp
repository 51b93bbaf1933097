// A tiny Qt program that proves the end-to-end desktop before the real program is run on it:
// it docks a notification-area icon, reports every activation of it, and shows a message
// box whose text and answer the harness must read and give through the real desktop.

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

namespace {

void Say(const char* what, int value) {
    std::printf("%s %d\n", what, value);
    std::fflush(stdout);
}

QIcon ProbeIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::darkBlue);
    QPainter painter(&pixmap);
    painter.fillRect(8, 8, 16, 16, Qt::yellow);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Say("tray-available", QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0);

    QSystemTrayIcon tray(ProbeIcon());
    tray.setToolTip(QStringLiteral("Probe"));
    QObject::connect(&tray, &QSystemTrayIcon::activated, &app,
                     [](QSystemTrayIcon::ActivationReason reason) { Say("activated", reason); });
    tray.show();

    QTimer::singleShot(0, &app, [] {
        const auto answer = QMessageBox::warning(nullptr, QStringLiteral("Seekstrip"),
                                                 QStringLiteral("Probe text."));
        Say("answered", answer);
    });
    return app.exec();
}
