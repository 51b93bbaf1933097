/*
 * Builds the About box, lays it out and opens its link. The constructor places the controls at
 * their design positions, then LayoutAbout shows the window, fills in the texts and moves the
 * controls to suit the real picture and text sizes. FitTexts then works from the top down and
 * pushes lower controls further down where a text needs it, so the window's height is settled last
 * and the box is centred again after that. A file-level pointer to the open box is what keeps it
 * single.
 */
#include "dialogs/frmAbout.h"

#include "ProgramInfo.h"
#include "core/modSearch.h"
#include "dialogs/LinkLabel.h"
#include "dialogs/NamedControl.h"
#include "platform/AboutBoxArt.h"
#include "platform/Dialogs.h"
#include "platform/HelpPage.h"
#include "platform/Shell.h"
#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

using dialogs::MakeControl;

namespace {

// Turns null by itself when the box is deleted, so closing needs no code to reset it.
QPointer<frmAbout> openAbout;

// Labels that size themselves to their text.
void SizeToText(QLabel* label) {
    label->resize(label->sizeHint());
}

// An address has no blanks to wrap at; a zero-width space after each "/" lets a long one
// wrap there instead of running past the edge.
QString WithBreaksAfterSlashes(QString address) {
    return address.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
}

constexpr int DesignClientHeightTw = 4275;

} // namespace

void frmAbout::ShowSingle() {
    if (openAbout) {
        openAbout->show();
        openAbout->raise();
        openAbout->activateWindow();
        return;
    }
    // The constructor ends by showing the box, so creating it is enough. It has no parent:
    // WA_DeleteOnClose frees it. The pointer is set only once the constructor returns, so
    // Current() gives null until then.
    openAbout = new frmAbout;
}

frmAbout* frmAbout::Current() {
    return openAbout;
}

frmAbout::frmAbout()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      scale(modSearch::WindowSystem().Twips()) {
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About " SEEKSTRIP_TITLE));
    setModal(false);
    if (modSearch::IsMainWindowInstalled())
        setWindowIcon(modSearch::MainWindow().WindowIcon());

    picLogo = MakeControl<QLabel>(this, "picLogo");
    lblVersion = MakeControl<QLabel>(this, "lblVersion");
    lblGraphics = MakeControl<QLabel>(this, "lblGraphics");
    lblURL = MakeControl<dialogs::LinkLabel>(this, "lblURL");
    lblInfo = MakeControl<QLabel>(this, "lblInfo");
    cmdOK = MakeControl<QPushButton>(this, "cmdOK", QStringLiteral("OK"));

    picLogo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picLogo->setLineWidth(2);
    picLogo->setAlignment(Qt::AlignCenter);
    for (QLabel* label : {lblVersion, lblGraphics, lblInfo})
        label->setTextFormat(Qt::PlainText);
    lblURL->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblInfo->setWordWrap(true);
    // Esc presses OK; Enter presses it too, as it is the only button.
    cmdOK->setDefault(true);

    // The design's places; LayoutAbout moves most of them.
    picLogo->setGeometry(scale.Rect(0, 0, 4740, 1140));
    lblVersion->setGeometry(scale.Rect(0, 1200, 525, 195));
    lblGraphics->setGeometry(scale.Rect(2880, 1200, 630, 195));
    lblURL->setGeometry(scale.Rect(1560, 1560, 1695, 195));
    lblInfo->setGeometry(scale.Rect(120, 1920, 4455, 1455));
    cmdOK->setGeometry(scale.Rect(1560, 3600, 1800, 495));
    setFixedSize(scale.ToPixels(QSize(4740, DesignClientHeightTw)));

    // The picture box takes the size of its picture inside its border.
    const QPixmap logo(QString::fromLatin1(platform::LogoResource));
    // When the picture cannot be loaded, the picture box keeps its design size, and LayoutAbout
    // can still take the window's width from it.
    if (!logo.isNull()) {
        picLogo->setPixmap(logo);
        const int border = 2 * picLogo->frameWidth();
        picLogo->resize(logo.width() + border, logo.height() + border);
    }

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(lblURL, &dialogs::LinkLabel::clicked, this, &frmAbout::lblURL_Click);

    // Shown at its designed size in the middle of the screen, then laid out and centred
    // again at its final size.
    CenterOnScreen();
    LayoutAbout();
}

void frmAbout::LayoutAbout() {
    show();
    lblVersion->setText(
        QStringLiteral("Version %1.%2").arg(SEEKSTRIP_VERSION_MAJOR).arg(SEEKSTRIP_VERSION_MINOR));
    // Sized only after its text is set, as the size hint depends on the text; the placing below
    // reads the resulting width.
    SizeToText(lblVersion);
    lblGraphics->setText(QString::fromLatin1(platform::GraphicsCredit));
    SizeToText(lblGraphics);
    lblInfo->setText(QStringLiteral("Seekstrip was written by the Seekstrip developers.\n") +
                     QStringLiteral("Check the Seekstrip website for updates to the program, ") +
                     QStringLiteral("tips on using Seekstrip, and answers to other questions you "
                                    "might have."));
    websiteAddress = platform::WebsiteAddress();
    lblURL->setText(websiteAddress);
    SizeToText(lblURL);

    picLogo->move(0, 0);
    // The picture box sets the window's width, so this must come before the centring and right
    // alignment below, which read width(). The height stays for FitTexts to settle.
    setFixedSize(picLogo->width(), height());
    // Placed in twips, as the box is designed; whole pixels are whole twips, and back to
    // pixels by whole-number division.
    const double clientWidth = scale.ToTwipsX(width());
    const auto widthOf = [this](const QWidget* w) { return scale.ToTwipsX(w->width()); };
    const auto topOf = [this](const QWidget* w) { return scale.ToTwipsY(w->y()); };
    // Centred across, same height as before: in a client area 4740 twips wide, a button of 1800
    // goes to (4740 - 1800) / 2 = 1470.
    cmdOK->move(scale.ToPixels((clientWidth - widthOf(cmdOK)) / 2, topOf(cmdOK)));
    const double pictureBottom = topOf(picLogo) + scale.ToTwipsY(picLogo->height());
    lblVersion->move(scale.ToPixels(15, pictureBottom));
    lblGraphics->move(scale.ToPixels(clientWidth - widthOf(lblGraphics) - 15, pictureBottom));
    lblURL->move(scale.ToPixels((clientWidth - widthOf(lblURL)) / 2, topOf(lblURL)));
    lblInfo->resize(width(), lblInfo->height());
    lblInfo->move(0, lblInfo->y());

    FitTexts();
    CenterOnScreen();
}

// Each step relies on the place the one before it settled: address, information text, button,
// window. Controls are only moved down, never up, so texts that fit leave the design's places as
// they are.
void frmAbout::FitTexts() {
    const int clientWidth = width();
    const int edge = std::max(1, scale.ToPixelsX(15));
    if (lblURL->width() > clientWidth - 2 * edge) {
        // Only the label gets the text with break marks; websiteAddress stays unchanged because
        // lblURL_Click opens it.
        lblURL->setText(WithBreaksAfterSlashes(websiteAddress));
        lblURL->setWordWrap(true);
        const int urlWidth = clientWidth - 2 * edge;
        lblURL->setGeometry(edge, lblURL->y(), urlWidth, lblURL->heightForWidth(urlWidth));
    }
    const int gap = scale.ToPixelsY(120);
    const int belowUrl = lblURL->y() + lblURL->height() + gap;
    // At design sizes nothing moves: the address ends at 1560 + 195 = 1755 twips, and with the gap
    // of 120 that is 1875, above the text's 1920.
    if (lblInfo->y() < belowUrl)
        lblInfo->move(lblInfo->x(), belowUrl);
    lblInfo->resize(lblInfo->width(),
                    std::max(lblInfo->height(), lblInfo->heightForWidth(lblInfo->width())));
    const int belowInfo = lblInfo->y() + lblInfo->height() + gap;
    if (cmdOK->y() < belowInfo)
        cmdOK->move(cmdOK->x(), belowInfo);
    // QRect's bottom() is the last row inside the button, hence the + 1. For an unmoved button,
    // 3600 + 495 + 180 twips is 4275, just the design height; a button pushed down makes the
    // window taller.
    const int bottom = cmdOK->geometry().bottom() + 1 + scale.ToPixelsY(180);
    setFixedSize(clientWidth, std::max(scale.ToPixelsY(DesignClientHeightTw), bottom));
}

void frmAbout::CenterOnScreen() {
    // Uses the whole screen, not just the area free of taskbars. Without a screen the box stays
    // where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        modSearch::WindowSystem().CentreOn(this, screen->geometry());
}

void frmAbout::lblURL_Click() {
    platform::Shell* shell = modSearch::CurrentServices().shell;
    const int result = shell ? shell->Open(this, websiteAddress, modSearch::ProgramFolder())
                             : platform::OpenFailed;
    // Above 32 means the address was opened, as with the Windows ShellExecute call; other results
    // bring up the message.
    if (result > 32)
        return;
    modSearch::ShowMessage(this, QStringLiteral("Error executing command!"), QString(),
                           platform::MsgIcon::None);
}
