#pragma once

// Stand-ins for the faces the core reaches the outside through: the main window, the
// shell and the message boxes. Each records what was asked of it, in order, so a test can
// check both the answers and the sequence.

#include "modSearch.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace fakes {

// The strip, as the core sees it. Its first use through modSearch::MainWindow() is its
// Load: recorded as "Load", with the settings as they stood at that moment.
class FakeMainWindow final : public modSearch::MainWindowFace {
  public:
    double outerWidth = 8055;
    double left = 0;
    double top = 0;
    double screenWidth = 15360;
    bool websiteSelected = false;
    // As the strip does once it has been drawn; false leaves the history file pending.
    bool loadHistoryAtOnce = true;

    bool loaded = false;
    modSearch::Settings settingsAtLoad;
    QStringList calls;

    // Makes modSearch::MainWindow() reach this window.
    void Install() {
        modSearch::SetMainWindowAccess([this]() -> modSearch::MainWindowFace& {
            if (!loaded) {
                loaded = true;
                settingsAtLoad = modSearch::AppSettings;
                calls << QStringLiteral("Load");
            }
            return *this;
        });
    }

    double OuterWidthTwips() override { return record("OuterWidthTwips"), outerWidth; }
    double LeftTwips() override { return record("LeftTwips"), left; }
    double TopTwips() override { return record("TopTwips"), top; }
    double ScreenWidthTwips() override { return record("ScreenWidthTwips"), screenWidth; }
    bool IsWebsiteSelected() override { return record("IsWebsiteSelected"), websiteSelected; }
    void ShowWindow() override { record("ShowWindow"); }
    void minimizeMe() override { record("minimizeMe"); }
    void FocusSearchBox() override { record("FocusSearchBox"); }
    void MoveToTwips(qint32 l, qint32 t) override {
        calls << QStringLiteral("MoveToTwips(%1,%2)").arg(l).arg(t);
    }
    void LoadHistoryWhenShown() override {
        record("LoadHistoryWhenShown");
        if (loadHistoryAtOnce)
            modSearch::FinishLoadingHistory();
    }
    QObject* WindowObject() override { return nullptr; }

  private:
    void record(const char* call) { calls << QLatin1String(call); }
};

class FakeShell final : public platform::Shell {
  public:
    struct OpenCall {
        QObject* owner;
        QString address;
        QString directory;
    };
    int openResult = platform::OpenSucceeded;
    QList<OpenCall> opens;

    platform::StartResult startResult = platform::StartResult::Started;
    QList<QStringList> starts; // program, then its arguments

    int Open(QObject* owner, const QString& address, const QString& directory) override {
        opens.append({owner, address, directory});
        return openResult;
    }
    platform::StartResult StartProgram(const QString& program,
                                       const QStringList& arguments) override {
        starts.append(QStringList{program} + arguments);
        return startResult;
    }
};

class FakeDialogs final : public platform::Dialogs {
  public:
    struct Shown {
        QString text;
        QString caption;
        platform::MsgIcon icon;
        platform::MsgButtons buttons;
    };
    QList<Shown> messages;
    platform::MsgAnswer nextAnswer = platform::MsgAnswer::Ok;

    QStringList prompts;
    QString nextInput;

    int fileDialogs = 0;
    std::optional<QString> nextFile;

    platform::MsgAnswer Message(QObject*, const QString& text, const QString& caption,
                                platform::MsgIcon icon, platform::MsgButtons buttons) override {
        messages.append({text, caption, icon, buttons});
        return nextAnswer;
    }
    QString InputBox(QObject*, const QString& prompt, const QString&, const QString&) override {
        prompts << prompt;
        return nextInput;
    }
    std::optional<QString> OpenProgramFile(QObject*) override {
        ++fileDialogs;
        return nextFile;
    }
};

} // namespace fakes
