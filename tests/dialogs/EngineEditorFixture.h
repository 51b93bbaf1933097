#pragma once

// The engine editor under Qt's offscreen platform, with a fake strip, fake boxes and a fake
// shell.

#include "Fakes.h"
#include "ModalSteps.h"
#include "core/modSearch.h"
#include "dialogs/frmAddEngineEasy.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using modSearch::Engines;
using modSearch::QueryCharset;
using modSearch::SearchEngine;

namespace dialog_test {

const SearchEngine Google{QStringLiteral("Google"),
                          QStringLiteral("http://www.google.com/search?q="), QString()};
const SearchEngine Lycos{QStringLiteral("Lycos"),
                         QStringLiteral("http://search.lycos.com/srch/?lpv=1&query="),
                         QStringLiteral("&x=33&y=7")};
const SearchEngine Today{QStringLiteral("Today"), QStringLiteral("https://today.example/?q="),
                         QString(), QueryCharset::Utf8};

// Types into a box as a user does: everything selected, then the new text (or a Backspace
// for an empty one).
void TypeInto(QLineEdit* box, const QString& text) {
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

} // namespace dialog_test

using namespace dialog_test;

// Test classes derive from it and call Init and Cleanup from their own init and cleanup.
class EngineEditorFixture {
  protected:
    std::unique_ptr<fakes::FakeProgram> env;

    std::unique_ptr<frmAddEngineEasy> Open(qint16 index) {
        auto dialog = std::make_unique<frmAddEngineEasy>(nullptr);
        if (!dialog->Prepare(index))
            return nullptr;
        return dialog;
    }

    // One step of a user's session: "name=…", "terms=…", "url=…", "key=…" type into a box, "test"
    // presses Test with the browser starting, "testfail" with the browser failing,
    // "adv=…" answers the "Advanced..." input box.
    void Do(frmAddEngineEasy* dialog, const QString& step) {
        const QString value = step.section(QLatin1Char('='), 1);
        if (step.startsWith(QLatin1String("name=")))
            TypeInto(dialog->txtName, value);
        else if (step.startsWith(QLatin1String("terms=")))
            TypeInto(dialog->txtTerms, value);
        else if (step.startsWith(QLatin1String("url=")))
            TypeInto(dialog->txtURL, value);
        else if (step.startsWith(QLatin1String("key=")))
            TypeInto(dialog->txtKeyword, value);
        else if (step.startsWith(QLatin1String("adv="))) {
            env->dialogs.inputAnswers = {value};
            dialog->cmdAdvanced->click();
        } else if (step == QLatin1String("test") || step == QLatin1String("testfail")) {
            env->shell.openResult = step == QLatin1String("test") ? platform::OpenSucceeded
                                                                  : platform::OpenFileNotFound;
            dialog->cmdTest->click();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    void Init() {
        env = std::make_unique<fakes::FakeProgram>();
        UseFakeStrip(*env);
        modSearch::InitSafeChars();
        Engines = {Google, Lycos};
    }

    void Cleanup() { env.reset(); }
};
