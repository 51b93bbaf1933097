#pragma once

// The one set of stand-ins for the faces the program reaches the outside through: the
// strip (the main window), the shell, the message boxes and the window system. Each
// records what was asked of it, in order, and answers as the test tells it to.

#include "core/modSearch.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/WindowSystem.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

namespace fakes {

// The strip, as the core and the dialogs see it. Its first use through
// modSearch::MainWindow() is its Load: recorded as "Load", with the settings as they
// stood at that moment.
class FakeStrip final : public modSearch::MainWindowFace {
  public:
    double outerWidth = 8055;
    double left = 0;
    double top = 0;
    double screenWidth = 15360;
    bool websiteSelected = false;
    // As the strip does once it has been drawn; false leaves the history file pending.
    bool loadHistoryAtOnce = true;
    QIcon icon;

    bool loaded = false;
    modSearch::Settings settingsAtLoad;
    QStringList calls;
    // What the strip's boxes show after the last refill: the usable engines and "Website",
    // the selected engine, and the number of history entries.
    QStringList engineEntries;
    QString selectedEngine;
    int historyEntries = 0;
    QList<bool> topmostRequests;

    // Makes modSearch::MainWindow() reach this strip.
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
            modSearch::ReadPendingHistory();
    }
    void LoadEnginesList() override {
        record("LoadEnginesList");
        // As the strip fills its engine box: the usable engines, then "Website"; the
        // default engine selected, or the first entry.
        engineEntries.clear();
        const qint16 chosen = modSearch::FindDefaultEngine();
        selectedEngine.clear();
        for (qsizetype i = 0; i < modSearch::Engines.size(); ++i) {
            const modSearch::SearchEngine& engine = modSearch::Engines.at(i);
            if (!modSearch::IsUsableEngine(engine))
                continue;
            engineEntries << engine.Name;
            if (i == chosen)
                selectedEngine = engine.Name;
        }
        if (selectedEngine.isEmpty() && !engineEntries.isEmpty())
            selectedEngine = engineEntries.first();
        engineEntries << QStringLiteral("Website");
    }
    void LoadHistoryList() override {
        record("LoadHistoryList");
        // An empty history is one empty entry, which the box leaves out.
        const bool empty = modSearch::History.size() == 1 && modSearch::History.at(0).isEmpty();
        historyEntries = empty ? 0 : int(modSearch::History.size());
    }
    void MakeAlwaysOnTop(bool on) override {
        record("MakeAlwaysOnTop");
        topmostRequests << on;
    }
    QIcon WindowIcon() override { return icon; }

  private:
    void record(const char* call) { calls << QLatin1String(call); }
};

class FakeShell final : public platform::Shell {
  public:
    struct OpenCall {
        QPointer<QObject> owner;
        QString address;
        QString directory;
    };
    struct StartCall {
        QString program;
        QStringList arguments;
    };
    int openResult = platform::OpenSucceeded;
    QList<OpenCall> opens;
    platform::StartResult startResult = platform::StartResult::Started;
    platform::PrivateOpenResult privateResult = platform::PrivateOpenResult::Started;
    QStringList privateOpens; // the addresses handed to OpenPrivate, in order
    // Called as each program is started, to see the program's state at that moment.
    std::function<void()> whenStarted;
    QList<StartCall> starts;

    // The addresses opened, in order.
    QStringList Addresses() const {
        QStringList addresses;
        for (const OpenCall& open : opens)
            addresses << open.address;
        return addresses;
    }

    int Open(QObject* owner, const QString& address, const QString& directory) override {
        opens.append({owner, address, directory});
        return openResult;
    }
    platform::StartResult StartProgram(const QString& program,
                                       const QStringList& arguments) override {
        starts.append({program, arguments});
        if (whenStarted)
            whenStarted();
        return startResult;
    }
    platform::PrivateOpenResult OpenPrivate(const QString& address) override {
        privateOpens.append(address);
        return privateResult;
    }
};

class FakeDialogs final : public platform::Dialogs {
  public:
    struct Shown {
        QString text;
        QString caption;
        platform::MsgIcon icon;
        platform::MsgButtons buttons;
        QObject* owner;
    };
    QList<Shown> messages;
    // Called as each message is shown, to see the program's state at that moment.
    std::function<void()> whenShown;
    // The answer to Yes/No questions; a box with OK alone answers OK.
    platform::MsgAnswer yesNoAnswer = platform::MsgAnswer::No;

    // Answers of the input box in turn; an exhausted list answers as a cancel does.
    QStringList inputAnswers;
    QStringList prompts;
    QStringList inputTitles;
    QStringList defaultTexts;

    std::optional<QString> programFile;
    int programFileRequests = 0;

    platform::MsgAnswer Message(QObject* owner, const QString& text, const QString& caption,
                                platform::MsgIcon icon, platform::MsgButtons buttons) override {
        messages.append({text, caption, icon, buttons, owner});
        if (whenShown)
            whenShown();
        return buttons == platform::MsgButtons::YesNo ? yesNoAnswer : platform::MsgAnswer::Ok;
    }
    QString InputBox(QObject*, const QString& prompt, const QString& title,
                     const QString& defaultText) override {
        prompts << prompt;
        inputTitles << title;
        defaultTexts << defaultText;
        return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
    }
    std::optional<QString> OpenProgramFile(QObject*) override {
        ++programFileRequests;
        return programFile;
    }
};

// A screen of 15360 twips across at 15 twips per pixel; placements, moves and task-bar
// changes are recorded and carried out on the widget.
class FakeWindowSystem final : public platform::WindowSystem {
  public:
    struct Placement {
        bool topmost;
        QRect geometry;
    };
    bool trayAvailable = true;
    QList<Placement> placements;
    QList<bool> skipTaskbar;

    platform::TwipsScale Twips() override { return {15, 15}; }
    double ScreenWidthTwips() override { return 15360; }
    bool TrayAvailable() override { return trayAvailable; }
    void PlaceTopmost(QWidget* window, bool topmost, const QRect& geometry) override {
        placements.append({topmost, geometry});
        window->move(geometry.topLeft());
    }
    void MoveTo(QWidget* window, const QPoint& topLeft) override { window->move(topLeft); }
    // Set: the place a window manager gave the window, whatever was asked for.
    std::optional<QPoint> placeGiven;
    QPoint PlaceOf(QWidget* window) override { return placeGiven.value_or(window->pos()); }
    void SetSkipTaskbar(QWidget*, bool skip) override { skipTaskbar.append(skip); }
    // Set: the window manager makes the drags. Each hand-over's press point is recorded,
    // and its `ended` kept for the test to call when the button goes up.
    bool windowManagerMoves = false;
    QList<QPoint> movesHandedOverAt;
    std::function<void()> moveEnded;
    bool StartWindowManagerMove(QWidget*, const QPoint& pressedAt,
                                std::function<void()> ended) override {
        if (!windowManagerMoves)
            return false;
        movesHandedOverAt.append(pressedAt);
        moveEnded = std::move(ended);
        return true;
    }
    // Without a window manager there is no frame: the window itself is centred.
    void CentreOn(QWidget* window, const QRect& area) override {
        window->move(area.center() - window->rect().center());
    }
};

// The fakes installed as the program's services, with the program folder set, for as long
// as this lives; every global of the program is reset on the way in and on the way out.
class FakeProgram {
  public:
    // The program folder in a temporary folder of its own.
    FakeProgram() : FakeProgram(QString()) {}
    explicit FakeProgram(QString folder)
        : folder_(folder.isEmpty() ? ownFolder_.path() : std::move(folder)) {
        Reset();
    }
    ~FakeProgram() { modSearch::ResetState(); }
    FakeProgram(const FakeProgram&) = delete;
    FakeProgram& operator=(const FakeProgram&) = delete;

    // As at a new start: every global reset, fresh fakes installed, the folder set again.
    void Reset() {
        modSearch::ResetState();
        shell = {};
        dialogs = {};
        windows = {};
        strip = {};
        modSearch::SetProgramFolder(folder_);
        modSearch::InstallServices({&shell, &dialogs, &windows, {}, {}});
    }

    FakeShell shell;
    FakeDialogs dialogs;
    FakeWindowSystem windows;
    FakeStrip strip; // the main window once a test calls strip.Install()

  private:
    QTemporaryDir ownFolder_;
    QString folder_;
};

} // namespace fakes
