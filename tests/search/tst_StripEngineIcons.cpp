// The strip's engine box with the engines' icons: none read before the first frame, each
// engine's icon before its name, and the names in line whether an engine has an icon or
// not. Keeps a picture of the opened box for a person to look at.

#include "EngineIconPictures.h"
#include "StripFixture.h"
#include "core/EngineIcons.h"

#include <QDir>
#include <QScreen>

using namespace icon_test;

namespace {

SearchEngine Engine(const QString& name, const QString& iconFile) {
    SearchEngine engine{name, QStringLiteral("http://search.example/?q="), QString()};
    engine.IconFile = iconFile;
    return engine;
}

// Every name starts with the same letter, so that they start at the same column.
const strip_test::EngineList IconEngines = {
    Engine(QStringLiteral("Wiki red"), QStringLiteral("red.example.png")),
    Engine(QStringLiteral("Web plain"), QString()),
    Engine(QStringLiteral("Wares green"), QStringLiteral("green.example.png")),
    Engine(QStringLiteral("Wiki again"), QStringLiteral("red.example.png")),
    Engine(QStringLiteral("Word gone"), QStringLiteral("gone.example.png")),
};

} // namespace

class tst_StripEngineIcons : public QObject, public StripFixture {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The icons and the engines are there before the strip is made, as at a start.
        program_.Reset();
        StoreIcon(QStringLiteral("red.example.png"), Qt::red);
        StoreIcon(QStringLiteral("green.example.png"), Qt::green);
        Engines = IconEngines;
        AppSettings.DefaultEngine = QStringLiteral("Wiki red");
        QVERIFY(folder_.isValid());
        SetMainWindowAccess([]() -> MainWindowFace& { return frmSearch::Instance(); });
        Strip();
        Strip().ShowWindow();
        // Made, loaded and shown: nothing read until the first frame has been painted.
        QCOMPARE(EngineIconFileReads(), 0);
        QVERIFY(QTest::qWaitForWindowExposed(&Strip()));
        QTRY_VERIFY(EngineIconFileReads() > 0);
    }

    // The box shows the selected engine's icon, and its name where every other name
    // starts; the opened list the same for every row, the Website item too.
    void namesStandInLine() {
        QComboBox* box = Strip().cboEngines;
        const int side = box->iconSize().width();
        QCOMPARE(box->iconSize(), QSize(side, side));
        QVERIFY(side >= 12);
        QVERIFY(box->height() >= side);

        QList<int> starts;
        for (int row = 0; row < box->count(); ++row) {
            box->setCurrentIndex(row);
            const QImage picture = box->grab().toImage();
            starts.append(TextStart(picture, picture.rect()));
            const bool red = row == 0 || row == 3;
            QCOMPARE(Shows(picture, picture.rect(), Qt::red), red);
            QCOMPARE(Shows(picture, picture.rect(), Qt::green), row == 2);
        }
        QCOMPARE(starts.count(starts.first()), box->count());
        QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("Website"));

        const QList<int> rowStarts = RowTextStarts(box);
        QVERIFY(rowStarts.first() > 0);
        QCOMPARE(rowStarts.count(rowStarts.first()), box->count());
        box->showPopup();
        QVERIFY(QTest::qWaitForWindowExposed(box->view()->window()));
        SaveOpenedBox();
        box->hidePopup();
        // Two engines of one site, one missing file: each file read once.
        QCOMPARE(EngineIconFileReads(), 3);
    }

  private:
    // The strip with its engine box opened, as the screen shows them.
    void SaveOpenedBox() {
        const QRect strip = Strip().frameGeometry();
        const QRect list = Strip().cboEngines->view()->window()->frameGeometry();
        const QPixmap screen = Strip().screen()->grabWindow(0);
        const qreal ratio = screen.devicePixelRatio();
        const QRect both = strip.united(list);
        const QPixmap picture = screen.copy(QRect(both.topLeft() * ratio, both.size() * ratio));
        const QString dir = QStringLiteral(SEEKSTRIP_SCREENSHOT_DIR);
        QVERIFY(QDir().mkpath(dir));
        const QString name = ratio > 1 ? QStringLiteral("/strip-engine-icons-192dpi.png")
                                       : QStringLiteral("/strip-engine-icons-96dpi.png");
        QVERIFY(picture.save(dir + name));
    }
};

QTEST_MAIN(tst_StripEngineIcons)
#include "tst_StripEngineIcons.moc"
