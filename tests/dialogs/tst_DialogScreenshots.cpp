// Every text of the three windows shows whole with this platform's fonts, and a picture of
// each window (and of each tab of the options dialog) is kept for a person to look at.

#include "EngineIconPictures.h"
#include "Fakes.h"
#include "ModalSteps.h"
#include "core/EngineIcons.h"
#include "core/modSearch.h"
#include "dialogs/EngineByExample.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmAddEngineEasy.h"
#include "dialogs/frmOptions.h"
#include "platform/QtDialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

// Gives the width in pixels, in the label's own font, of the widest piece of text that cannot be
// wrapped. Pieces end at white space and at the zero-width space (U+200B), which marks a place to
// break without showing a gap. A label without text gives 0.
int LongestWord(const QLabel* label) {
    static const QRegularExpression breaks(QStringLiteral("[\\s\\x{200B}]+"));
    int longest = 0;
    for (const QString& word : label->text().split(breaks, Qt::SkipEmptyParts))
        longest = std::max(longest, label->fontMetrics().horizontalAdvance(word));
    return longest;
}

// Lists every control of `window` (as far as it is shown) whose text would be cut off.
QStringList ClippedControls(QWidget* window) {
    QStringList clipped;
    // findChildren goes down through all levels, so controls inside group boxes and tab pages are
    // looked at too.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show if the window did, so the pages behind
        // the current tab are passed over. A control without an object name is passed over too, so
        // a new control needs a name to be checked here.
        if (!w->isVisibleTo(window) || w->objectName().isEmpty())
            continue;
        QString why;
        // geometry() is in the parent's coordinates and the parent's rect() starts at 0,0, so the
        // two compare directly: a control at x = 200 and 100 wide does not fit a parent 280 wide.
        if (!w->parentWidget()->rect().contains(w->geometry()))
            why = QStringLiteral("outside its parent");
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap()) {
                if (label->height() < label->heightForWidth(label->width()))
                    why = QStringLiteral("too short for its lines");
                // Wrapping breaks between words, not inside them, so a label can be tall enough
                // and still lose the end of a long word at its side.
                if (LongestWord(label) > label->contentsRect().width())
                    why = QStringLiteral("a word wider than the label");
            } else if (label->width() < label->sizeHint().width() ||
                       label->height() < label->minimumSizeHint().height()) {
                // Without wrapping the text has to fit as it stands, so the width is held against
                // the full size hint.
                why = QStringLiteral("smaller than its text");
            }
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) ||
                   qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            if (w->width() < w->minimumSizeHint().width() ||
                w->height() < w->minimumSizeHint().height())
                why = QStringLiteral("smaller than its minimum");
            // A button's minimum may be less than its caption needs, so its width must also reach
            // the size hint.
            if (auto* button = qobject_cast<QAbstractButton*>(w);
                button && button->width() < button->sizeHint().width())
                why = QStringLiteral("narrower than its caption");
        }
        // One line for each control: where several checks fail, the reason set last is the one
        // reported.
        if (!why.isEmpty())
            clipped.append(w->objectName() + QStringLiteral(": ") + why);
    }
    return clipped;
}

// Paints the window into a picture and stores it as name.png, making the folder first if needed. A
// failed save marks the running test as failed but returns from this helper alone, so the calling
// test goes on.
void Save(QWidget* window, const QString& name) {
    QDir().mkpath(QStringLiteral(SEEKSTRIP_SCREENSHOT_DIR));
    const QString path =
        QStringLiteral(SEEKSTRIP_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    QVERIFY2(window->grab().save(path), qPrintable(path));
}

} // namespace

// The tests share one fake program and modSearch's global engine list. Each test opens a real
// window, waits until it is exposed so that its layout has settled, measures it and then saves its
// picture.
class tst_DialogScreenshots : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::FakeProgram> env;

  private slots:
    void initTestCase() {
        env = std::make_unique<fakes::FakeProgram>();
        UseFakeStrip(*env);
        modSearch::LoadDefaultEngines();
        modSearch::AppSettings.UseDefaultBrowser = false;
        modSearch::AppSettings.BrowserPath = QStringLiteral("/usr/bin/firefox");
    }
    void cleanupTestCase() { env.reset(); }

    void engineEditor_data() {
        QTest::addColumn<int>("index");
        // -1 opens the editor for a new engine; 3 opens it on an existing one, which needs the
        // default engines loaded in initTestCase.
        QTest::newRow("add") << -1;
        QTest::newRow("edit") << 3;
    }

    void engineEditor() {
        QFETCH(int, index);
        frmAddEngineEasy dialog(nullptr);
        QVERIFY(dialog.Prepare(static_cast<qint16>(index)));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(ClippedControls(&dialog), QStringList());
        // Never smaller than the design's 6030 x 5115 twips.
        QVERIFY(dialog.width() >= 6030 / 15 && dialog.height() >= 5115 / 15);
        Save(&dialog, index < 0 ? QStringLiteral("frmAddEngineEasy-add")
                                : QStringLiteral("frmAddEngineEasy-edit"));
    }

    void optionsDialogTabs() {
        frmOptions::ShowSingle();
        frmOptions* dialog = frmOptions::Current();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The same conversion in whole numbers: 5220 / 15 is 348, and 6835 / 15 is 455 with the
        // remainder dropped.
        QVERIFY(dialog->width() >= 5220 / 15 && dialog->height() >= 6835 / 15);
        // File names in the order of the tabs. The loop takes its count from the tab widget, so a
        // new tab needs a name here as well.
        const QStringList names = {QStringLiteral("search-engines"),
                                   QStringLiteral("other-settings"), QStringLiteral("maintenance")};
        for (int tab = 0; tab < dialog->tabOptions->count(); ++tab) {
            // Making a tab current shows its page; without this step ClippedControls would pass
            // over the controls on it.
            dialog->tabOptions->setCurrentIndex(tab);
            QCOMPARE(ClippedControls(dialog), QStringList());
            Save(dialog, QStringLiteral("frmOptions-") + names[tab]);
        }
        dialog->close();
    }

    // Both engine lists show each engine's icon before its name, and every name, with an
    // icon or without, where the others start; a picture of each list opened is kept, at
    // the screen's own scale (the test runs once more at twice the scale).
    void engineListsWithIcons() {
        using namespace icon_test;
        StoreIcon(QStringLiteral("red.example.png"), Qt::red);
        StoreIcon(QStringLiteral("green.example.png"), Qt::green);
        // The engine list is global, so the test works on its own four engines and puts this copy
        // back at the end.
        const QList<modSearch::SearchEngine> kept = modSearch::Engines;
        modSearch::Engines.clear();
        // Two engines with a stored icon, one that names no icon, and one whose icon file was not
        // stored above. All four names begin with W, so the blank margin of a first letter cannot
        // make the text starts differ.
        for (const auto& [name, icon] : {std::pair{"Wiki red", "red.example.png"},
                                         {"Web plain", ""},
                                         {"Wares green", "green.example.png"},
                                         {"Word gone", "gone.example.png"}}) {
            modSearch::SearchEngine engine{QString::fromLatin1(name),
                                           QStringLiteral("http://search.example/?q="), QString()};
            engine.IconFile = QString::fromLatin1(icon);
            modSearch::Engines.append(engine);
        }
        frmOptions::ShowSingle();
        frmOptions* dialog = frmOptions::Current();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const qreal ratio = dialog->devicePixelRatio();
        // The scale goes into the file name so that the run at twice the scale does not overwrite
        // the pictures of the first.
        const QString scale = ratio > 1 ? QStringLiteral("192dpi") : QStringLiteral("96dpi");
        for (QComboBox* box : {dialog->cboEngines, dialog->cboDefaultEngine}) {
            // A disabled box paints its icon faded, and the search for plain red below would then
            // fail.
            box->setEnabled(true);
            box->setCurrentIndex(0);
            QCOMPARE(box->iconSize().height(), modSearch::EngineIconSide(box->font()));
            const QImage closed = box->grab().toImage();
            QVERIFY(Shows(closed, closed.rect(), Qt::red));
            // One start for each row. The first must lie right of the edge, and as many rows as
            // the box holds must share it, so with four engines the same value has to occur four
            // times.
            const QList<int> starts = RowTextStarts(box);
            QVERIFY(starts.first() > 0);
            QCOMPARE(starts.count(starts.first()), box->count());
            // The opened list is a window of its own, which a grab of the dialog would not
            // contain. The picture is therefore cut out of a grab of the whole screen.
            box->showPopup();
            QWidget* list = box->view()->window();
            QVERIFY(QTest::qWaitForWindowExposed(list));
            const QRect both = dialog->frameGeometry().united(list->frameGeometry());
            const QPixmap screen = dialog->screen()->grabWindow(0);
            QDir().mkpath(QStringLiteral(SEEKSTRIP_SCREENSHOT_DIR));
            // The rectangles are in logical pixels and the grabbed picture is in device pixels. At
            // a ratio of 2, a corner at (10, 20) lies at (20, 40) in the picture, and the size
            // doubles as well.
            QVERIFY(screen.copy(QRect(both.topLeft() * ratio, both.size() * ratio))
                        .save(QStringLiteral(SEEKSTRIP_SCREENSHOT_DIR "/frmOptions-") +
                              box->objectName() + QLatin1Char('-') + scale +
                              QStringLiteral(".png")));
            box->hidePopup();
        }
        dialog->close();
        modSearch::Engines = kept;
    }

    // The "Advanced..." prompt in the program's real input box.
    void advancedPrompt() {
        platform::QtDialogs boxes;
        QStringList problems;
        // Set up before the call, because InputBox does not return until its box is closed.
        WhenModal([&](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                // Problems are collected and compared after the box has closed, since a failed
                // check in here would leave this lambda and not the test.
                if (label->height() < label->heightForWidth(label->width()) ||
                    (!label->wordWrap() && label->width() < label->sizeHint().width()))
                    problems.append(QStringLiteral("prompt cut off"));
            }
            Save(modal, QStringLiteral("advanced-input-box"));
        });
        boxes.InputBox(nullptr, dialogs::AdvancedPrompt(), QStringLiteral("Add New Search Engine"),
                       QString());
        QCOMPARE(problems, QStringList());
    }

    void aboutBox() {
        frmAbout::ShowSingle();
        frmAbout* box = frmAbout::Current();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(ClippedControls(box), QStringList());
        Save(box, QStringLiteral("frmAbout"));
        box->close();
    }
};

QTEST_MAIN(tst_DialogScreenshots)
#include "tst_DialogScreenshots.moc"
