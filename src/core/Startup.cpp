// Start-up: the three files into memory, then the strip.

#include "core/modSearch.h"

namespace modSearch {

void Main() {
    SetEnginesEmpty();
    SetHistoryEmpty();
    BeginLoadingHistory();
    // The engines before the settings: the first run's settings name the first engine.
    LoadEngines();
    LoadSettings();
    MainWindowFace& window = MainWindow();
    window.ShowWindow();
    if (AppSettings.StartMinimized)
        window.minimizeMe();
    else
        window.FocusSearchBox();
    window.MoveToTwips(AppSettings.LeftPos, AppSettings.TopPos);
    if (HistoryPending())
        window.LoadHistoryWhenShown();
}

} // namespace modSearch
