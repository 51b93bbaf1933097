#pragma once

// The About box: the logo, the version, the graphics credit, a few words on the program
// and the link to its website. Modeless and a single instance; showing it while it is
// open only brings it to the front.

#include "platform/TwipsScale.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace dialogs {
class LinkLabel;
}

class frmAbout : public QDialog {
    Q_OBJECT

  public:
    // The pop-up menu's "&About...": creates, shows and lays out the box when it is
    // closed, otherwise brings the open one to the front.
    static void ShowSingle();
    // The open box, or null.
    static frmAbout* Current();

    // The website address the link shows and opens.
    QString WebsiteAddress() const { return websiteAddress; }

    // The controls under their design names.
    QLabel* picLogo = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblGraphics = nullptr;
    dialogs::LinkLabel* lblURL = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* cmdOK = nullptr;

  private:
    frmAbout();

    void LayoutAbout();
    // Where this platform's fonts make a text longer than the design allows, the text
    // gets more room below it, so that all of it shows.
    void FitTexts();
    void CenterOnScreen();

    void lblURL_Click();

    QString websiteAddress;
    // The screen's twips per pixel, taken when the box is made.
    const platform::TwipsScale scale;
};
