// bench_search_cost FOLDER [SEARCHES]
//
// What recording a search costs the program, in instructions, beside the file write. Run as
//   valgrind --tool=callgrind --collect-atstart=no bench_search_cost FOLDER
// It reads FOLDER's history.dat (LoadHistory), fills a search box set up as the strip's
// (its list model and completer; Qt's offscreen platform), and collects only while each
// search records its query as the strip's search command does: AddToHistory, SaveHistory
// (which rewrites FOLDER's history.dat), the box's new row and its selection.
// `callgrind_annotate --inclusive=yes` on the output gives the total and, for
// platform::ReplaceFileAtomically, the file write within it. Outside valgrind it prints the
// median wall time of a search.

#include "core/modSearch.h"
#include "search/HistoryListModel.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <valgrind/callgrind.h>
#include <vector>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search_cost FOLDER [SEARCHES]\n");
        return 2;
    }
    const int searches = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    modSearch::SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    modSearch::SetHistoryEmpty();
    modSearch::LoadHistory();

    QComboBox box;
    auto* model = new HistoryListModel(&box);
    box.setModel(model);
    box.setEditable(true);
    box.setInsertPolicy(QComboBox::NoInsert);
    box.completer()->setCompletionMode(QCompleter::PopupCompletion);
    box.completer()->setCaseSensitivity(Qt::CaseSensitive);
    box.completer()->setFilterMode(Qt::MatchStartsWith);
    model->Reload();
    box.setCurrentIndex(-1);

    std::vector<double> times;
    for (int i = 0; i < searches; ++i) {
        const QString query = QStringLiteral("search number %1").arg(i);
        QElapsedTimer timer;
        timer.start();
        CALLGRIND_TOGGLE_COLLECT;
        modSearch::AddToHistory(query);
        modSearch::SaveHistory();
        model->EntryAdded();
        box.setCurrentIndex(0);
        box.lineEdit()->selectAll();
        CALLGRIND_TOGGLE_COLLECT;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("entries=%lld searches=%d search_ms=%.3f\n",
                static_cast<long long>(modSearch::History.size()), searches,
                times[times.size() / 2]);
    return box.currentText().startsWith(QStringLiteral("search number")) ? 0 : 1;
}
