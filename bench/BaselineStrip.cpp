// The start-up yardstick: the strip's five controls in a frameless top-level window, as
// Qt builds them with nothing else: no files, no settings, no icon, no menu, no logic.

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Baseline"));
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* searchFor = new QLabel(QStringLiteral("Search For"));
    auto* history = new QComboBox;
    history->setEditable(true);
    auto* at = new QLabel(QStringLiteral("at"));
    // The labels as the strip's design gives them (a control's font is part of the
    // control): Verdana 8.25 pt, which fontconfig substitutes when it is missing.
    QFont labelFont(QStringLiteral("Verdana"));
    labelFont.setPointSizeF(8.25);
    searchFor->setFont(labelFont);
    at->setFont(labelFont);
    auto* engines = new QComboBox;
    auto* search = new QPushButton(QStringLiteral("Search"));
    layout->addWidget(searchFor);
    layout->addWidget(history, 1);
    layout->addWidget(at);
    layout->addWidget(engines);
    layout->addWidget(search);
    window.resize(543, 26);
    window.show();
    return app.exec();
}
