#pragma once

// Creates a control with its design name as object name, so that tests and accessibility
// tools find it under the name the program's code uses.

#include <QString>
#include <QWidget>
#include <utility>

namespace dialogs {

template <typename Control, typename... Args>
Control* MakeControl(QWidget* parent, const char* name, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace dialogs
