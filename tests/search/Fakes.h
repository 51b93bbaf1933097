/*
 * Lets code that talks to the desktop run with no real box, browser or window manager behind it.
 * Message, Open, StartProgram, PlaceTopmost and SetSkipTaskbar append their arguments to public
 * lists in call order, and a test reads those lists afterwards. Answers come from public fields
 * that start out as success, so a test sets one before the action only when it wants another
 * outcome. The lists grow until the object is replaced or a test empties them.
 */
#pragma once

// Stand-ins for the shell, the boxes and the window system, recording what the strip asked
// of them and answering as a test tells them to.

#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/WindowSystem.h"

#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

struct ShownMessage {
    QString text;
    QString caption;
    platform::MsgIcon icon;
    platform::MsgButtons buttons;
};

class FakeDialogs final : public platform::Dialogs {
  public:
    QList<ShownMessage> messages;
    platform::MsgAnswer nextAnswer = platform::MsgAnswer::Ok;

    platform::MsgAnswer Message(QObject*, const QString& text, const QString& caption,
                                platform::MsgIcon icon, platform::MsgButtons buttons) override {
        messages.append({text, caption, icon, buttons});
        // A box with only an OK button can give just one answer, so nextAnswer applies to real
        // questions: with nextAnswer at No, a plain notice still returns Ok.
        return buttons == platform::MsgButtons::Ok ? platform::MsgAnswer::Ok : nextAnswer;
    }
    QString InputBox(QObject*, const QString&, const QString&, const QString&) override {
        return {};
    }
    std::optional<QString> OpenProgramFile(QObject*) override { return std::nullopt; }
};

struct StartedProgram {
    QString program;
    QStringList arguments;
};

class FakeShell final : public platform::Shell {
  public:
    QStringList opened;
    QList<StartedProgram> started;
    int openResult = platform::OpenSucceeded;
    platform::StartResult startResult = platform::StartResult::Started;

    int Open(QObject*, const QString& address, const QString&) override {
        opened.append(address);
        return openResult;
    }
    platform::StartResult StartProgram(const QString& program,
                                       const QStringList& arguments) override {
        started.append({program, arguments});
        return startResult;
    }
};

struct Placement {
    bool topmost;
    QRect geometry;
};

class FakeWindowSystem final : public platform::WindowSystem {
  public:
    bool trayAvailable = true;
    QList<Placement> placements;
    QList<bool> skipTaskbar;

    // 15 twips per pixel is 1440 twips per inch at 96 dpi, so the width of 15360 below is 1024
    // pixels.
    int TwipsPerPixelX() override { return 15; }
    int TwipsPerPixelY() override { return 15; }
    double ScreenWidthTwips() override { return 15360; }
    bool TrayAvailable() override { return trayAvailable; }
    // Only the position reaches the widget; the size and the topmost flag are just recorded.
    void PlaceTopmost(QWidget* window, bool topmost, const QRect& geometry) override {
        placements.append({topmost, geometry});
        window->move(geometry.topLeft());
    }
    void MoveTo(QWidget* window, const QPoint& topLeft) override { window->move(topLeft); }
    void SetSkipTaskbar(QWidget*, bool skip) override { skipTaskbar.append(skip); }
};
