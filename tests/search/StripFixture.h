#pragma once

// The strip under Qt's offscreen platform, with the shell, the boxes and the window system
// replaced by the fakes of tests/support; the core and its files are the real ones, in a
// temporary folder. One strip serves every test of an executable, as in the program.

#include "Fakes.h"
#include "core/modSearch.h"
#include "platform/HelpPage.h"
#include "search/PopupMenu.h"
#include "search/frmSearch.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace modSearch;

namespace strip_test {

const QString BlankMessage = QStringLiteral("You did not enter any words to search for.");
const QString BrowserMissing = QStringLiteral(
    "Seekstrip was unable to run the web browser.  Make sure you have the correct path to the "
    "web brwoser entered in the Options window.");

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList Entries(const QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.append(box->itemText(i));
    return entries;
}

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               const QPoint& local) {
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

using EngineList = QList<SearchEngine>;

} // namespace strip_test

// The fixture: test classes derive from it and call InitTestCase and Init from their own
// initTestCase and init.
class StripFixture {
  protected:
    using EngineList = strip_test::EngineList;

    frmSearch& Strip() { return frmSearch::Instance(); }
    void InitTestCase() {
        QVERIFY(folder_.isValid());
        SetMainWindowAccess([]() -> MainWindowFace& { return frmSearch::Instance(); });
        // As on the first run: Load runs while the settings are still zero, then the new
        // settings say "always on top" before the strip is first shown.
        AppSettings = Settings{};
        Strip();
        AppSettings.AlwaysOnTop = true;
        Strip().ShowWindow();
        firstShow_ = windows_.placements;
    }

    void Init() {
        // Coming back from the notification area reads (or first creates) the settings file;
        // done before the files are cleared.
        if (Strip().IsPutAway())
            Strip().restoreMe();
        for (const QString& name : {QStringLiteral("seekstrip.ini"), QStringLiteral("engines.dat"),
                                    QStringLiteral("history.dat")})
            QFile::remove(folder_.filePath(name));
        program_.Reset();
        SetMainWindowAccess([]() -> MainWindowFace& { return frmSearch::Instance(); });
        AppSettings.UseDefaultBrowser = true;
        Strip().LoadHistoryList();
        Strip().LoadEnginesList();
    }

    void UseEngines(const EngineList& engines, const QString& defaultEngine) {
        Engines = engines;
        AppSettings.DefaultEngine = defaultEngine;
        Strip().LoadEnginesList();
    }

    void Search(const QString& text, const QString& entry) {
        const int index = Strip().cboEngines->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry));
        Strip().cboEngines->setCurrentIndex(index);
        Strip().cboHistory->setEditText(text);
        Strip().cmdSearch_Click();
    }

    QTemporaryDir folder_;
    fakes::FakeProgram program_{folder_.path()};
    fakes::FakeDialogs& dialogs_ = program_.dialogs;
    fakes::FakeShell& shell_ = program_.shell;
    fakes::FakeWindowSystem& windows_ = program_.windows;
    QList<fakes::FakeWindowSystem::Placement> firstShow_;
};
