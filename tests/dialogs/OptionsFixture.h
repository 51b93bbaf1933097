#pragma once

// The options dialog under Qt's offscreen platform: the real files in a temporary program
// folder, a fake strip, fake boxes, shell and window system.

#include "Fakes.h"
#include "ModalSteps.h"
#include "core/modSearch.h"
#include "dialogs/frmAddEngineEasy.h"
#include "dialogs/frmOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>

using modSearch::AppSettings;
using modSearch::Engines;
using modSearch::SearchEngine;

namespace dialog_test {

const SearchEngine E1{QStringLiteral("E1"), QStringLiteral("http://one.example/?q="),
                      QStringLiteral("&a=1")};
const SearchEngine E2{QStringLiteral("E2"), QStringLiteral("http://two.example/?q="),
                      QStringLiteral("")};
const SearchEngine E3{QStringLiteral("E3"), QStringLiteral("http://three.example/s/"),
                      QStringLiteral("/x")};

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// The engine file that the program's own saver writes for `engines`, in a folder of its
// own: what a dialog that stored them must have left. (The file's form itself is tested
// byte for byte in core.EngineFile.)
QByteArray EngineLines(const QList<SearchEngine>& engines) {
    const QString folder = modSearch::ProgramFolder();
    const QList<SearchEngine> kept = modSearch::Engines;
    QTemporaryDir elsewhere;
    modSearch::SetProgramFolder(elsewhere.path());
    modSearch::Engines = engines;
    modSearch::SaveEngines();
    const QByteArray bytes = ReadFile(modSearch::EnginesFilePath());
    modSearch::Engines = kept;
    modSearch::SetProgramFolder(folder);
    return bytes;
}

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace dialog_test

using namespace dialog_test;

// Test classes derive from it and call Init and Cleanup from their own init and cleanup.
class OptionsFixture {
  protected:
    std::unique_ptr<fakes::FakeProgram> env;

    frmOptions* Open() {
        frmOptions::ShowSingle();
        return frmOptions::Current();
    }

    void CloseBox(frmOptions* dialog) {
        dialog->close();
        Flush();
    }

    void Init() {
        env = std::make_unique<fakes::FakeProgram>();
        UseFakeStrip(*env);
        AppSettings = modSearch::Settings{};
        AppSettings.UseDefaultBrowser = true;
        AppSettings.BrowserPath = QStringLiteral("/usr/bin/firefox");
        Engines = {E1, E2, E3};
        modSearch::History = {QStringLiteral("newest"), QStringLiteral("older")};
        env->strip.LoadEnginesList();
        env->strip.LoadHistoryList();
    }

    void Cleanup() {
        if (frmOptions* open = frmOptions::Current())
            CloseBox(open);
        env.reset();
    }
};
