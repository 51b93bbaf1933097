#include "search/StripCommands.h"

#include "ProgramInfo.h"
#include "core/modSearch.h"
#include "platform/Dialogs.h"
#include "platform/HelpPage.h"
#include "platform/Shell.h"
#include "search/BrowserCommand.h"
#include "search/HistoryListModel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <utility>

using namespace modSearch;

namespace {

const QString Title = QStringLiteral(SEEKSTRIP_TITLE);

bool IsExistingFile(const QString& path) {
    return QFileInfo(path).isFile();
}

// Starts the chosen browser's command through the installed shell (none: a failed start).
platform::StartResult Start(const BrowserCommand& command) {
    platform::Shell* shell = CurrentServices().shell;
    return shell ? shell->StartProgram(command.Program, command.Arguments)
                 : platform::StartResult::Failed;
}

} // namespace

StripCommands::StripCommands(QWidget* strip, QComboBox* searchBox, HistoryListModel& history,
                             Hooks hooks)
    : strip_(strip), searchBox_(searchBox), history_(history), hooks_(std::move(hooks)) {}

void StripCommands::Search(bool privateWindow) {
    hooks_.closeSuggestions();
    const QString query = searchBox_->currentText();
    if (IsBlank(query)) {
        ShowMessage(strip_, QStringLiteral("You did not enter any words to search for."), Title,
                    platform::MsgIcon::Exclamation);
        return;
    }

    // "w linux": the words after the keyword go to the keyword's engine, whatever the box
    // was left at; the history keeps the whole text, so picking it again does the same.
    const std::optional<KeywordSearch> keyword = FindKeywordSearch(query);
    const bool website = !keyword && hooks_.websiteChosen();
    const int engineIndex = keyword ? keyword->EngineIndex : hooks_.chosenEngine();
    if (!website && (engineIndex < 0 || engineIndex >= Engines.size()))
        return; // the box is out of step with Engines; it is refilled after every change
    QString address = query;
    QString engineName;
    if (!website) {
        const SearchEngine& engine = Engines.at(engineIndex);
        address = SearchAddress(engine, keyword ? keyword->Words : query);
        engineName = engine.Name;
    }

    if (privateWindow) {
        // Nothing of a private search is kept: not in History, its file or the settings.
        ShowSearchNotKept();
        hooks_.showChosenEngine();
        OpenInPrivateWindow(address);
        return;
    }
    // Recorded before the browser starts, so a failed start leaves the search kept. With
    // the history off, neither History nor its file changes.
    const bool keep = AppSettings.KeepHistory;
    if (keep) {
        AddToHistory(query);
        SaveHistory();
    }
    const auto showSearch = [this, keep] { keep ? ShowNewestSearch() : ShowSearchNotKept(); };

    if (AppSettings.UseDefaultBrowser) {
        // A failed open is reported inside, so the box is brought up to date before it.
        showSearch();
        OpenInDefaultBrowser(strip_, address, 0);
    } else {
        // The browser first, the box after: the start lets the new process run before the
        // strip's own work, and bringing the box up to date is a fifth of a millisecond
        // that the browser need not wait for. The box is still up to date before any
        // message about the start, and it is drawn only after this handler anyway.
        OpenInChosenBrowser(address, showSearch);
    }
    hooks_.showChosenEngine();

    // A keyword picks the engine for one search: the remembered engine stays the user's.
    if (AppSettings.RememberLastEngine && !website && !keyword)
        AppSettings.DefaultEngine = engineName;
}

void StripCommands::ShowNewestSearch() {
    // The box follows History with one new row, rather than being refilled.
    history_.EntryAdded();
    searchBox_->setCurrentIndex(0);
    searchBox_->lineEdit()->selectAll();
}

void StripCommands::ShowSearchNotKept() {
    searchBox_->lineEdit()->selectAll();
}

void StripCommands::OpenInPrivateWindow(const QString& address) {
    const QString caption = QStringLiteral("Private Window");
    const auto tell = [this, &caption](const QString& text) {
        ShowMessage(strip_, text, caption, platform::MsgIcon::Exclamation);
    };
    platform::Shell* shell = CurrentServices().shell;
    if (!AppSettings.UseDefaultBrowser) {
        const BrowserCommand command =
            ParsePrivateBrowserCommand(AppSettings.BrowserPath, address, IsExistingFile);
        if (command.Program.isEmpty()) {
            tell(QStringLiteral("Seekstrip does not know how to open a private window of the "
                                "web browser you chose, so nothing was opened."));
            return;
        }
        if (Start(command) != platform::StartResult::Started)
            tell(QStringLiteral("Seekstrip could not start the web browser you chose. Check "
                                "its path in the Options window."));
        return;
    }
    const platform::PrivateOpenResult result =
        shell ? shell->OpenPrivate(address) : platform::PrivateOpenResult::Failed;
    switch (result) {
    case platform::PrivateOpenResult::Started:
        return;
    case platform::PrivateOpenResult::NoHandler:
        tell(QStringLiteral("Seekstrip could not find a web browser for this address, so "
                            "nothing was opened."));
        return;
    case platform::PrivateOpenResult::NoPrivateWindow:
        tell(QStringLiteral("Your default web browser offers no private window that Seekstrip "
                            "can open, so nothing was opened."));
        return;
    case platform::PrivateOpenResult::NotFound:
    case platform::PrivateOpenResult::Failed:
        tell(QStringLiteral("Seekstrip could not start the private window of your default "
                            "web browser."));
        return;
    }
}

void StripCommands::OpenInChosenBrowser(const QString& address,
                                        const std::function<void()>& afterStart) {
    const platform::StartResult result =
        Start(ParseBrowserCommand(AppSettings.BrowserPath, address, IsExistingFile));
    if (afterStart)
        afterStart();
    // Only a browser that is not there is reported; any other failure to start is dropped.
    // sic: "brwoser" is the program's own text, kept as it stands.
    if (result == platform::StartResult::NotFound)
        ShowMessage(
            strip_,
            QStringLiteral("Seekstrip was unable to run the web browser.  Make sure you have "
                           "the correct path to the web brwoser entered in the Options window."),
            Title, platform::MsgIcon::Exclamation);
}

void StripCommands::OpenHelp() {
    platform::Dialogs* dialogs = CurrentServices().dialogs;
    if (!dialogs)
        return;
    const platform::MsgAnswer answer = dialogs->Message(
        strip_,
        QStringLiteral("You will be able to access the online help at the Seekstrip website.  "
                       "Click Yes to continue to the Seekstrip website."),
        Title, platform::MsgIcon::None, platform::MsgButtons::YesNo);
    if (answer != platform::MsgAnswer::Yes)
        return;
    platform::Shell* shell = CurrentServices().shell;
    const int result = shell ? shell->Open(strip_, platform::WebsiteAddress(), ProgramFolder())
                             : platform::OpenFailed;
    if (result >= 0 && result <= 32)
        ShowMessage(strip_, QStringLiteral("Error executing command!"), Title,
                    platform::MsgIcon::None);
}
