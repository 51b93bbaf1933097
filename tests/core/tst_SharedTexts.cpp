// Texts made in one shared block: each reads as its source, ends in a NUL as every QString
// does, outlives the block's maker, and changes alone when it is changed.

#include "core/SharedTexts.h"

#include <QTest>
#include <memory>

using modSearch::SharedTexts;

class tst_SharedTexts : public QObject {
    Q_OBJECT

  private slots:
    void textsReadAsTheirSource_data() {
        QTest::addColumn<qsizetype>("room");
        // Room for all three with their NULs, and too little for the last two: those are
        // made as texts of their own.
        QTest::newRow("room for all") << qsizetype(3 + 1 + 5 + 1 + 4 + 1 + 45 + 1);
        QTest::newRow("room used up") << qsizetype(5);
        QTest::newRow("no room") << qsizetype(0);
    }
    void textsReadAsTheirSource() {
        QFETCH(qsizetype, room);
        auto texts = std::make_unique<SharedTexts>(room);
        QString first = texts->Add(QByteArrayView("Bob"));
        const QString accented = texts->Add(QByteArrayView("caf\xe9s"));
        const QString wide = texts->Add(QStringView(u"\u20ac 10"));
        const QString empty = texts->Add(QByteArrayView(""));
        // Longer than a step of sixteen characters, with one left over.
        const QString address =
            texts->Add(QByteArrayView("http://search7.example.com/find?lang=en&q=caf\xe9"));
        texts.reset(); // the texts keep their block

        QCOMPARE(first, u"Bob");
        QCOMPARE(accented, u"caf\u00e9s");
        QCOMPARE(wide, u"\u20ac 10");
        QVERIFY(empty.isEmpty() && !empty.isNull());
        QCOMPARE(address, u"http://search7.example.com/find?lang=en&q=caf\u00e9");
        for (const QString& text : {first, accented, wide, address})
            QCOMPARE(text.utf16()[text.size()], u'\0');

        // A change copies a shared text out: the others stay as they were.
        first.append(u"by");
        QCOMPARE(first, u"Bobby");
        QCOMPARE(accented, u"caf\u00e9s");
        QCOMPARE(wide, u"\u20ac 10");
    }

    void lastTextLeftChangesInPlace() {
        // Held by one text only, the block is that text's: it grows into the room the
        // others had, after it and before it.
        for (const bool keepFirst : {true, false}) {
            QString kept;
            {
                SharedTexts texts(64);
                QString a = texts.Add(QByteArrayView("first"));
                QString b = texts.Add(QByteArrayView("second"));
                kept = keepFirst ? a : b;
            }
            const QString before(kept.constData(), kept.size()); // a copy of its own
            kept.append(u" then more");
            kept.prepend(u"and ");
            QCOMPARE(kept, QStringLiteral("and %1 then more").arg(before));
            QCOMPARE(kept.utf16()[kept.size()], u'\0');
        }
    }
};

QTEST_GUILESS_MAIN(tst_SharedTexts)

#include "tst_SharedTexts.moc"
