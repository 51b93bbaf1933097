// The options dialog's Maintenance tab: its commands act at the click, each after asking,
// on the files and the strip.

#include "core/EngineListModel.h"
#include "core/modSearch.h"
#include "dialogs/MissingIconsFetch.h"
#include "dialogs/NamedControl.h"
#include "dialogs/OptionsLayout.h"
#include "dialogs/frmAddEngineEasy.h"
#include "dialogs/frmOptions.h"
#include "platform/Dialogs.h"
#include "platform/WebAccess.h"

#include <QPushButton>
#include <QVBoxLayout>

using dialogs::MakeControl;
using dialogs::SetDesignMinimum;
using dialogs::SetPageMargins;

QWidget* frmOptions::BuildMaintenanceTab() {
    auto* page = new QWidget;
    cmdClearHistory =
        MakeControl<QPushButton>(page, "cmdClearHistory", QStringLiteral("Clear search history"));
    cmdResetList = MakeControl<QPushButton>(page, "cmdResetList",
                                            QStringLiteral("Reset search engine list to defaults"));
    cmdResetPosition = MakeControl<QPushButton>(
        page, "cmdResetPosition", QStringLiteral("Reset position of Seekstrip to default"));
    cmdAddPopularEngines = MakeControl<QPushButton>(
        page, "cmdAddPopularEngines", QStringLiteral("Add today's popular search engines"));
    cmdFetchMissingIcons = MakeControl<QPushButton>(page, "cmdFetchMissingIcons",
                                                    QStringLiteral("Fetch missing engine icons"));
    auto* layout = new QVBoxLayout(page);
    SetPageMargins(layout, scale);
    for (QPushButton* button : {cmdClearHistory, cmdResetList, cmdResetPosition,
                                cmdAddPopularEngines, cmdFetchMissingIcons}) {
        SetDesignMinimum(button, 3990, 495, scale);
        if (button != cmdClearHistory)
            layout->addSpacing(scale.ToPixelsY(225));
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return page;
}

void frmOptions::cmdResetList_Click() {
    if (!Confirm(QStringLiteral("Are you sure you want to reset the search engine list?  All "
                                "changes you have made will be permanently lost!")))
        return;
    modSearch::ResetEnginesToDefaults();
    FillEngineLists();
    modSearch::MainWindow().LoadEnginesList();
    modSearch::SaveEngines();
}

void frmOptions::cmdResetPosition_Click() {
    // sic: "it's" is the program's own text, kept as it stands.
    if (!Confirm(
            QStringLiteral("Are you sure you want to reset Seekstrip to it's default position?")))
        return;
    modSearch::ComputeDefaultPosition();
    // Shown or hidden in the notification area, the strip takes its new place now.
    modSearch::MainWindow().MoveToTwips(modSearch::AppSettings.LeftPos,
                                        modSearch::AppSettings.TopPos);
    modSearch::SaveSettings();
}

void frmOptions::cmdClearHistory_Click() {
    if (!Confirm(QStringLiteral("Are you sure you want to clear the search history?")))
        return;
    modSearch::ClearHistory();
    modSearch::SaveHistory();
    modSearch::MainWindow().LoadHistoryList();
}

// Appends the engines that today's users know, after those the list holds; an engine of
// the same name that is there already is left as it is, so a second click adds nothing
// (but the keyword to one that an earlier click added before engines had keywords).
void frmOptions::cmdAddPopularEngines_Click() {
    if (!Confirm(QStringLiteral("Do you want to add today's popular search engines to the end "
                                "of the search engine list?  Search engines you already have "
                                "under the same names are kept as they are.")))
        return;
    if (!modSearch::AppendMissingEngines(modSearch::PopularEngines()))
        modSearch::ShowMessage(this, frmAddEngineEasy::ListFullText(), QString(),
                               platform::MsgIcon::Exclamation);
    FillEngineLists();
    modSearch::MainWindow().LoadEnginesList();
}

// Asks the sites in the background: the dialog stays usable, and the button waits until
// the fetch has ended.
void frmOptions::cmdFetchMissingIcons_Click() {
    if (!iconFetch_) {
        QString whyNot;
        platform::net::Fetcher* network = modSearch::Network(&whyNot);
        if (!network) {
            modSearch::ShowMessage(
                this, QStringLiteral("The engine icons could not be fetched: %1.").arg(whyNot),
                QString(), platform::MsgIcon::Exclamation);
            return;
        }
        iconFetch_ = new MissingIconsFetch(*network, this);
        connect(iconFetch_, &MissingIconsFetch::Finished, this, &frmOptions::MissingIconsFetched);
    }
    if (!iconFetch_->Start()) {
        modSearch::ShowMessage(this, QStringLiteral("Every search engine has an icon already."),
                               QString(), platform::MsgIcon::Information);
        return;
    }
    cmdFetchMissingIcons->setEnabled(false);
}

void frmOptions::MissingIconsFetched(int found, int missing, const QString& storeError) {
    cmdFetchMissingIcons->setEnabled(true);
    engineModel_->ReloadIcons();
    if (found > 0)
        modSearch::MainWindow().LoadEnginesList();
    QString text = QStringLiteral("Found icons for %1 of %2 search %3.")
                       .arg(found)
                       .arg(missing)
                       .arg(missing == 1 ? QStringLiteral("engine") : QStringLiteral("engines"));
    if (!storeError.isEmpty())
        text += QStringLiteral(" Some icons could not be stored: %1.").arg(storeError);
    modSearch::ShowMessage(this, text, QString(), platform::MsgIcon::Information);
}
