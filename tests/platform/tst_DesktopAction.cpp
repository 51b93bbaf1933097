// A browser's private window from its desktop entry: which action opens one, and its Exec
// words with the address in them.

#include "platform/DesktopAction.h"

#include <QTest>

class tst_DesktopAction : public QObject {
    Q_OBJECT

  private slots:
    void privateAction_data();
    void privateAction();
    void expand_data();
    void expand();
};

void tst_DesktopAction::privateAction_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isPrivate");
    QTest::newRow("firefox") << "new-private-window"
                             << "New Private Window" << true;
    QTest::newRow("chromium, by name") << "new-private-window"
                                       << "New Incognito Window" << true;
    QTest::newRow("name only") << "action2"
                               << "New InPrivate Window" << true;
    QTest::newRow("id only, upper case") << "INCOGNITO"
                                         << "Fenster" << true;
    QTest::newRow("a normal window") << "new-window"
                                     << "New Window" << false;
    QTest::newRow("profile manager") << "profile-manager-window"
                                     << "Open the Profile Manager" << false;
}

void tst_DesktopAction::privateAction() {
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, isPrivate);
    QCOMPARE(platform::IsPrivateWindowAction(id, name), isPrivate);
}

void tst_DesktopAction::expand_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");
    const QString a = QStringLiteral("http://e.example/?q=a b;$(id)%41");
    const QString p = QStringLiteral("--private-window");
    QTest::newRow("%u") << QStringList{u"firefox"_qs, p, u"%u"_qs}
                        << QStringList{u"firefox"_qs, p, a};
    QTest::newRow("%U before other words")
        << QStringList{u"b"_qs, u"%U"_qs, u"--x"_qs} << QStringList{u"b"_qs, a, u"--x"_qs};
    QTest::newRow("%f and %F") << QStringList{u"b"_qs, u"%F"_qs} << QStringList{u"b"_qs, a};
    QTest::newRow("no code: appended") << QStringList{u"b"_qs, p} << QStringList{u"b"_qs, p, a};
    QTest::newRow("inside a word")
        << QStringList{u"b"_qs, u"--url=%u"_qs} << QStringList{u"b"_qs, u"--url="_qs + a};
    QTest::newRow("other codes dropped")
        << QStringList{u"b"_qs, u"%i"_qs, u"%c"_qs, u"--k=%k"_qs, u"%u"_qs}
        << QStringList{u"b"_qs, u"--k="_qs, a};
    QTest::newRow("%% is a percent, empty word kept")
        << QStringList{u"b"_qs, u"100%%"_qs, QString(), u"%u"_qs}
        << QStringList{u"b"_qs, u"100%"_qs, QString(), a};
    QTest::newRow("address once") << QStringList{u"b"_qs, u"%u"_qs, u"%U"_qs}
                                  << QStringList{u"b"_qs, a};
    QTest::newRow("lone % at the end")
        << QStringList{u"b"_qs, u"x%"_qs} << QStringList{u"b"_qs, u"x%"_qs, a};
}

void tst_DesktopAction::expand() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);
    const QString a = QStringLiteral("http://e.example/?q=a b;$(id)%41");
    QCOMPARE(platform::ExpandExecForAddress(words, a), expected);
}

QTEST_APPLESS_MAIN(tst_DesktopAction)
#include "tst_DesktopAction.moc"
