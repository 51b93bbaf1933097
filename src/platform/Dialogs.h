#pragma once

// Message boxes, the input box and the file-open dialog, each reached through one small
// function so that a test can answer them without a person. The real implementation
// (Qt's boxes) lives in the UI part of the platform layer; the core only sees this face.

#include <QString>
#include <optional>

class QObject;

namespace platform {

enum class MsgIcon { None, Exclamation, Critical, Information, Question };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A caption that is empty becomes "Seekstrip".
    virtual MsgAnswer Message(QObject* owner, const QString& text, const QString& caption,
                              MsgIcon icon, MsgButtons buttons) = 0;

    // The input box: the typed text, or an empty text when the user cancels.
    virtual QString InputBox(QObject* owner, const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;

    // The file-open dialog for picking a program: the full path of an existing
    // executable file, or nullopt when cancelled.
    virtual std::optional<QString> OpenProgramFile(QObject* owner) = 0;
};

} // namespace platform
