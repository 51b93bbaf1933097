#pragma once

// The real shell of Shell.h: GIO for handlers, a detached process for programs.

#include "platform/Shell.h"

namespace platform {

class SystemShell final : public Shell {
  public:
    int Open(QObject* owner, const QString& address, const QString& directory) override;
    StartResult StartProgram(const QString& program, const QStringList& arguments) override;
    PrivateOpenResult OpenPrivate(const QString& address) override;
};

} // namespace platform
