// The About box under Qt's offscreen platform, with fake boxes and a fake shell.

#include "Fakes.h"
#include "ModalSteps.h"
#include "dialogs/LinkLabel.h"
#include "dialogs/frmAbout.h"
#include "platform/AboutBoxArt.h"
#include "platform/HelpPage.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Gives the first x to the right of the widget, one more than QRect::right(). At x 0 with width
// 316 it yields 316, so it compares directly with a box width, with no + 1 to add.
int RightEdge(const QWidget* w) {
    return w->x() + w->width();
}

} // namespace

// Shows the About box through ShowSingle, reads its widgets back through Current, and checks
// layout, colours, the website link and closing. The fakes in env stand in for the message boxes
// and the shell, and they record what the box asks of them. env must exist before the box is
// shown, and the box must be closed before env is reset; init and cleanup keep that order around
// the tests.
class tst_frmAbout : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::FakeProgram> env;

  private slots:
    void init() { env = std::make_unique<fakes::FakeProgram>(); }
    // Also runs after a failed test, so the box may still be open here. Flush follows close()
    // before the fakes go, the same order after which okAndEscapeClose finds no current box.
    void cleanup() {
        if (frmAbout* open = frmAbout::Current())
            open->close();
        Flush();
        env.reset();
    }

    void layoutAboutPlacesEverything() {
        frmAbout::ShowSingle();
        frmAbout* box = frmAbout::Current();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        QCOMPARE(box->windowTitle(), QStringLiteral("About Seekstrip"));
        QVERIFY(!(box->windowFlags() & Qt::WindowMinMaxButtonsHint));

        // The picture box holds the 312 x 72 logo inside its border, at the top left.
        QCOMPARE(box->picLogo->pixmap().size(), QSize(312, 72));
        QCOMPARE(box->picLogo->pos(), QPoint(0, 0));
        QCOMPARE(box->picLogo->size(), QSize(316, 76));
        // The client area is exactly as wide as the picture box.
        QCOMPARE(box->width(), box->picLogo->width());

        QCOMPARE(box->lblVersion->text(), QStringLiteral("Version 1.10"));
        // Lengths are in twips, 15 to the pixel here, so 15 / 15 is a margin of 1 pixel. The y of
        // 76 is the height of the picture box: the two labels sit directly under it.
        QCOMPARE(box->lblVersion->pos(), QPoint(15 / 15, 76));
        QCOMPARE(box->lblGraphics->text(), QString::fromLatin1(platform::GraphicsCredit));
        QVERIFY(box->lblGraphics->text().startsWith(QStringLiteral("Graphics created with ")));
        QCOMPARE(box->lblGraphics->y(), 76);
        QCOMPARE(RightEdge(box->lblGraphics), box->width() - 15 / 15);
        // Labels that size themselves to their texts.
        QCOMPARE(box->lblVersion->size(), box->lblVersion->sizeHint());
        QCOMPARE(box->lblGraphics->size(), box->lblGraphics->sizeHint());

        // OK (1800 twips) centred: (4740 - 1800) / 2 = 1470 twips; at its designed top
        // unless the text above it needs more room, and 180 twips above the bottom edge
        // then.
        QCOMPARE(box->cmdOK->x(), 1470 / 15);
        QCOMPARE(box->cmdOK->size(), QSize(1800 / 15, 495 / 15));
        // 3600 / 15 is 240, the designed top, and so only the lower limit.
        QVERIFY(box->cmdOK->y() >= 3600 / 15);
        QVERIFY(box->cmdOK->y() > box->lblInfo->geometry().bottom());
        // bottom() is the last row inside the button, hence the + 1. With OK at its designed 240
        // the sum is 240 + 33 + 12 = 285, the same as 4275 / 15; with OK pushed down to 250 it is
        // 295 and the box grows.
        QCOMPARE(box->height(),
                 std::max(4275 / 15, box->cmdOK->geometry().bottom() + 1 + 180 / 15));
        QCOMPARE(box->cmdOK->text(), QStringLiteral("OK"));

        // The information text spans the whole width from its designed top.
        QCOMPARE(box->lblInfo->x(), 0);
        QCOMPARE(box->lblInfo->width(), box->width());
        // A website address longer than the box is wide wraps, and pushes the text down.
        if (box->lblURL->wordWrap())
            QCOMPARE(box->lblInfo->y(), box->lblURL->geometry().bottom() + 1 + 120 / 15);
        else
            QCOMPARE(box->lblInfo->y(), 1920 / 15);
        QCOMPARE(box->lblInfo->text(),
                 QStringLiteral("Seekstrip was written by the Seekstrip developers.\n"
                                "Check the Seekstrip website for updates to the program, tips on "
                                "using Seekstrip, and answers to other questions you might have."));
        // The text wraps at the full width, so its height depends on the font. The label must be
        // at least as high as the wrapped text, or the last line would be cut off.
        QVERIFY(box->lblInfo->height() >= box->lblInfo->heightForWidth(box->lblInfo->width()));
    }

    void theLinkShowsTheWholeAddressCentred() {
        frmAbout::ShowSingle();
        frmAbout* box = frmAbout::Current();
        QCOMPARE(box->WebsiteAddress(), platform::WebsiteAddress());
        // The label may hold zero-width spaces (U+200B), places where a long address can wrap.
        // They are taken out before the comparison, which would otherwise fail on characters
        // nobody sees.
        QString shown = box->lblURL->text();
        shown.remove(QChar(0x200B));
        QCOMPARE(shown, platform::WebsiteAddress());
        QCOMPARE(box->lblURL->y(), 1560 / 15);
        // Twice the centre, to stay in whole pixels. A label 201 wide in a box 316 wide sits at x
        // 57, giving 2 * 57 + 201 = 315: the odd pixel is why a difference of 1 passes.
        const int centre2 = 2 * box->lblURL->x() + box->lblURL->width();
        QVERIFY2(qAbs(centre2 - box->width()) <= 1, "the link is centred");
        QVERIFY(box->lblURL->x() >= 0 && RightEdge(box->lblURL) <= box->width());
        QVERIFY(box->lblURL->height() >= box->lblURL->heightForWidth(box->lblURL->width()) ||
                !box->lblURL->wordWrap());
        QVERIFY(box->lblURL->geometry().bottom() < box->lblInfo->y());
        QCOMPARE(box->lblURL->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(box->lblURL->cursor().shape(), Qt::PointingHandCursor);
    }

    // The link takes the desktop's link colour (a dark theme's light blue), and pure blue
    // where the palette has none.
    void theLinkTakesThePalettesLinkColour_data() {
        QTest::addColumn<QBrush>("link");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("dark theme") << QBrush(QColor(0x8a, 0xb4, 0xf8)) << QColor(0x8a, 0xb4, 0xf8);
        // A brush with no style still reports a colour, black. The row therefore fails if the box
        // reads only the colour and ignores the style.
        QTest::newRow("no link colour") << QBrush(Qt::NoBrush) << QColor(0, 0, 255);
    }
    void theLinkTakesThePalettesLinkColour() {
        QFETCH(QBrush, link);
        QFETCH(QColor, shown);
        const QPalette before = QApplication::palette();
        QPalette theme = before;
        theme.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        // Unlike both expected link colours, so a label left with the ordinary text colour fails
        // in either row.
        theme.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
        theme.setBrush(QPalette::Link, link);
        QApplication::setPalette(theme);
        frmAbout::ShowSingle();
        // Copied out while the box is open, because the check comes after it has closed.
        const QColor colour = frmAbout::Current()->lblURL->palette().color(QPalette::WindowText);
        frmAbout::Current()->close();
        // Restored before QCOMPARE, which returns from the function on failure and would leave the
        // dark palette to the tests that follow.
        QApplication::setPalette(before);
        QCOMPARE(colour, shown);
    }

    // "result" is what the fake shell answers. Values above 32 mean success, as with ShellExecute
    // on Windows, so 32 and 33 test both sides of the limit.
    void clickingTheLinkOpensTheWebsite_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("message");
        QTest::newRow("opened") << int(platform::OpenSucceeded) << false;
        QTest::newRow("33 is success") << 33 << false;
        QTest::newRow("no handler") << int(platform::OpenNoHandler) << true;
        QTest::newRow("32 is failure") << 32 << true;
        QTest::newRow("0 is failure") << 0 << true;
    }

    void clickingTheLinkOpensTheWebsite() {
        QFETCH(int, result);
        QFETCH(bool, message);
        env->shell.openResult = result;
        frmAbout::ShowSingle();
        frmAbout* box = frmAbout::Current();
        QTest::mouseClick(box->lblURL, Qt::LeftButton);
        // Comparing the whole list also catches a click that opens the address twice.
        QCOMPARE(env->shell.Addresses(), QStringList{box->WebsiteAddress()});
        QCOMPARE(env->shell.opens.value(0).owner.data(), box);
        QCOMPARE(env->dialogs.messages.size(), message ? 1 : 0);
        if (message) {
            QCOMPARE(env->dialogs.messages[0].text, QStringLiteral("Error executing command!"));
            QCOMPARE(env->dialogs.messages[0].icon, platform::MsgIcon::None);
            QCOMPARE(env->dialogs.messages[0].buttons, platform::MsgButtons::Ok);
            QVERIFY(env->dialogs.messages[0].caption.isEmpty());
        }
        // Lets a pending close take effect first, so that the next check would notice it.
        Flush();
        QCOMPARE(frmAbout::Current(), box); // stays open either way
    }

    void aSecondShowingOnlyBringsItForward() {
        frmAbout::ShowSingle();
        frmAbout* box = frmAbout::Current();
        box->cmdOK->move(3, 3); // LayoutAbout would centre it again
        frmAbout::ShowSingle();
        QCOMPARE(frmAbout::Current(), box);
        QCOMPARE(box->cmdOK->pos(), QPoint(3, 3));
    }

    void okAndEscapeClose_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("OK") << false;
        QTest::newRow("Escape") << true;
    }

    void okAndEscapeClose() {
        QFETCH(bool, escape);
        frmAbout::ShowSingle();
        frmAbout* box = frmAbout::Current();
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->cmdOK->click();
        Flush();
        QVERIFY(!frmAbout::Current());
        // The next showing builds a new box.
        frmAbout::ShowSingle();
        QVERIFY(frmAbout::Current());
        // 98 pixels again: the new box has been laid out from the start.
        QCOMPARE(frmAbout::Current()->cmdOK->x(), 1470 / 15);
    }
};

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
