// Hands an address to the desktop's default handler and tells the user when that fails.

#include "ProgramInfo.h"
#include "core/modSearch.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <algorithm>

namespace modSearch {

qint16 OpenInDefaultBrowser(QObject* owner, const QString& address, qint16 showCommand) {
    Q_UNUSED(showCommand); // the desktop's handlers open their own windows
    platform::Shell* shell = CurrentServices().shell;
    const int answer = shell ? shell->Open(owner, address, ProgramFolder()) : platform::OpenFailed;
    const auto result = static_cast<qint16>(std::clamp(answer, -32768, 32767));

    const QString title = QStringLiteral(SEEKSTRIP_TITLE);
    if (result <= 30) {
        // The sentence follows the main window's engine box, whoever asked to open.
        const bool website = IsMainWindowInstalled() && MainWindow().IsWebsiteSelected();
        const QString advice =
            // sic: "it correctly configured" and "browseris" below are the program's own
            // texts, kept as they stand.
            website ? QStringLiteral("You should check that the URL you entered is correct.  "
                                     "Usually, it should begin with http://.")
                    : QStringLiteral("You should check that the search engine you selected it "
                                     "correctly configured.");
        ShowMessage(owner,
                    title + QStringLiteral(" had a problem running your web browser. ") + advice,
                    QStringLiteral("Search Engine Error"), platform::MsgIcon::Exclamation);
    } else if (result <= 32) {
        ShowMessage(owner,
                    title + QStringLiteral(" could not find a file association for ") + address +
                        QStringLiteral(" on your system. You should check that your browser") +
                        QStringLiteral("is correctly installed and associated with this type "
                                       "of file."),
                    QStringLiteral("Browser Unavailable"), platform::MsgIcon::Exclamation);
    }
    return result;
}

} // namespace modSearch
