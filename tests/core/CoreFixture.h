#pragma once

// A fresh core for each test: every global reset (modSearch::ResetState), and the program
// folder in a new temporary folder. File failures are collected instead of shown.

#include "core/modSearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

struct ReportedFailure {
    QString path;
    QString reason;
};

class CoreFixture {
  public:
    QTemporaryDir dir;
    QList<ReportedFailure> failures;

    CoreFixture() {
        modSearch::ResetState();
        modSearch::SetProgramFolder(dir.path());
        modSearch::SetFileErrorReporter([this](const QString& path, const QString& reason) {
            failures.append({path, reason});
        });
    }
    ~CoreFixture() { modSearch::ResetState(); }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return file.readAll();
    }
};
