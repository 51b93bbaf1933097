#pragma once

// SIGTERM (kill), SIGINT (Ctrl+C) and SIGHUP (logout) delivered to the event loop: the
// handler only writes a byte into a pipe, and the event loop runs the callback when it
// reads it. The program decides what a signal means; here is only the delivery.

#include <QObject>
#include <functional>

namespace platform {

class TerminationSignals final : public QObject {
  public:
    // Catches the three signals from now on; `onSignal` runs on the event loop, once for
    // the signals that came since it last ran. Where no pipe can be made, the signals keep
    // their default action. One object for the process: the handlers and their pipe stay
    // to the end of the process, so that a signal after this object is gone is dropped
    // rather than ending the program halfway through its end.
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

  private:
    std::function<void()> onSignal_;
};

// A save past the file-size limit (ulimit -f) would end the program with SIGXFSZ; caught,
// the write fails like one on a full disk and is reported. A handler rather than SIG_IGN,
// so that the programs the process starts get the default back.
void CatchFileSizeSignal();

} // namespace platform
