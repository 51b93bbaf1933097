#pragma once

// The engine file keeps an engine as one line of "|"-separated fields, so a "|" in a name
// or an address would split the engine, and a line break would end its line. Key preview
// stops a typed "|"; this validator takes "|", CR and LF out of anything else that reaches
// a box (pasted or dropped text).

#include <QValidator>

namespace dialogs {

class NoSeparatorValidator final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace dialogs
