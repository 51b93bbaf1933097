#pragma once

// Stand-ins for the boxes and the shell, so that the dialogs run without a person and
// without starting a browser. Installed through modSearch for the life of a test.

#include "modSearch.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/WindowSystem.h"
#include "search/frmSearch.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>

struct ShownMessage {
    QString Text;
    QString Caption;
    platform::MsgIcon Icon;
    platform::MsgButtons Buttons;
    QObject* Owner;
};

class FakeDialogs final : public platform::Dialogs {
  public:
    QList<ShownMessage> Messages;
    // Answer to Yes/No questions.
    platform::MsgAnswer YesNoAnswer = platform::MsgAnswer::No;
    // Answers of the input box in turn; an exhausted list answers as a cancel does.
    QStringList InputAnswers;
    QStringList Prompts;
    QStringList InputTitles;
    std::optional<QString> ProgramFile;
    int ProgramFileRequests = 0;

    platform::MsgAnswer Message(QObject* owner, const QString& text, const QString& caption,
                                platform::MsgIcon icon, platform::MsgButtons buttons) override {
        Messages.append({text, caption, icon, buttons, owner});
        return buttons == platform::MsgButtons::YesNo ? YesNoAnswer : platform::MsgAnswer::Ok;
    }

    QString InputBox(QObject*, const QString& prompt, const QString& title,
                     const QString& defaultText) override {
        Prompts.append(prompt);
        InputTitles.append(title);
        DefaultTexts.append(defaultText);
        return InputAnswers.isEmpty() ? QString() : InputAnswers.takeFirst();
    }

    std::optional<QString> OpenProgramFile(QObject*) override {
        ++ProgramFileRequests;
        return ProgramFile;
    }

    QStringList DefaultTexts;
};

class FakeShell final : public platform::Shell {
  public:
    int Result = platform::OpenSucceeded;
    QStringList Opened;
    QList<QPointer<QObject>> Owners;

    int Open(QObject* owner, const QString& address, const QString&) override {
        Opened.append(address);
        Owners.append(owner);
        return Result;
    }
    platform::StartResult StartProgram(const QString&, const QStringList&) override {
        return platform::StartResult::Failed;
    }
};

// A screen of 15360 x 11520 twips at 15 twips per pixel; moves and topmost changes are
// recorded and carried out on the widget.
class FakeWindowSystem final : public platform::WindowSystem {
  public:
    QList<bool> TopmostRequests;

    int TwipsPerPixelX() override { return 15; }
    int TwipsPerPixelY() override { return 15; }
    double ScreenWidthTwips() override { return 15360; }
    bool TrayAvailable() override { return true; }
    void PlaceTopmost(QWidget* window, bool topmost, const QRect& geometry) override {
        TopmostRequests.append(topmost);
        window->setGeometry(geometry);
    }
    void MoveTo(QWidget* window, const QPoint& topLeft) override { window->move(topLeft); }
    void SetSkipTaskbar(QWidget*, bool) override {}
};

// A fresh program folder and fresh fakes for each test.
class FakeEnvironment {
  public:
    FakeEnvironment() {
        modSearch::SetProgramFolder(Folder.path());
        modSearch::SetDialogs(&Dialogs);
        modSearch::SetShell(&Shell);
    }
    ~FakeEnvironment() {
        modSearch::SetDialogs(nullptr);
        modSearch::SetShell(nullptr);
    }
    FakeEnvironment(const FakeEnvironment&) = delete;
    FakeEnvironment& operator=(const FakeEnvironment&) = delete;

    QTemporaryDir Folder;
    FakeDialogs Dialogs;
    FakeShell Shell;
};

// The real strip on a fake window system, with an icon of its own for the dialogs to take,
// standing as the core's main window.
inline void UseStripOn(FakeWindowSystem& windows) {
    frmSearch::SetWindowSystem(&windows);
    QPixmap icon(16, 16);
    icon.fill(Qt::darkCyan);
    frmSearch::Instance().setWindowIcon(QIcon(icon));
    modSearch::SetMainWindowAccess(
        []() -> modSearch::MainWindowFace& { return frmSearch::Instance(); });
    modSearch::InitSafeChars();
}
