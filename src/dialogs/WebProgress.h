#pragma once

// The small window over a dialog while a request the user asked for runs: what is being
// fetched, a busy bar and Cancel. It shows only when the request takes longer than half a
// second, so a quick answer never flashes a window.

#include <QString>

class QProgressDialog;
class QWidget;

namespace dialogs {

inline constexpr int WebProgressDelayMs = 500;

// Owned by `over`, modal to it once shown; its canceled signal is the user's Cancel. Stop
// it with EndWebProgress, which also keeps a window not yet shown from showing later.
QProgressDialog* ShowWebProgress(QWidget* over, const QString& title, const QString& address);
void EndWebProgress(QProgressDialog* progress);

} // namespace dialogs
