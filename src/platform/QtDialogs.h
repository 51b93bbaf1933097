#pragma once

// Qt's message box, input box and file-open dialog behind the program's Dialogs face.

#include "platform/Dialogs.h"

namespace platform {

class QtDialogs final : public Dialogs {
  public:
    MsgAnswer Message(QObject* owner, const QString& text, const QString& caption, MsgIcon icon,
                      MsgButtons buttons) override;
    QString InputBox(QObject* owner, const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    std::optional<QString> OpenProgramFile(QObject* owner) override;
};

} // namespace platform
