// The leak check of the sanitized tests reports a leak of our code wherever the libraries under the
// program called it, and passes a run whose only leaks are theirs.

#include <QProcess>
#include <QtTest>

class tst_LeakCheck : public QObject {
    Q_OBJECT
private slots:
    void ourLeaksFailTheirRun_data();
    void ourLeaksFailTheirRun();
};

void tst_LeakCheck::ourLeaksFailTheirRun_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("reported"); // the function the report names, empty for no report
    const auto row = [](const char* name, const char* where, const char* reported) {
        QTest::newRow(name) << QString::fromLatin1(where) << QString::fromLatin1(reported);
    };
    row("only the libraries' leaks", "none", "");
    row("page callback", "page", "LeakInPageCallback");
    row("timer", "timer", "LeakInTimer");
    row("chart signal", "chart", "LeakInChartSignal");
}

void tst_LeakCheck::ourLeaksFailTheirRun() {
    QFETCH(QString, where);
    QFETCH(QString, reported);
    // The probe runs with the options and suppressions that this test got, as every test does.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QVERIFY2(environment.value(QStringLiteral("ASAN_OPTIONS")).contains(QLatin1String("detect_leaks=1")),
             "not run with the tests' sanitizer options");
    QVERIFY(environment.value(QStringLiteral("LSAN_OPTIONS")).contains(QLatin1String("suppressions=")));
    QProcess probe;
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(QStringLiteral(LEAK_PROBE), {where});
    QVERIFY(probe.waitForFinished(600000));
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    if (reported.isEmpty()) {
        QVERIFY2(probe.exitCode() == 0, qPrintable(errors.right(20000)));
        QVERIFY2(!errors.contains(QLatin1String("LeakSanitizer")), qPrintable(errors.right(20000)));
    } else {
        QVERIFY2(probe.exitCode() != 0, qPrintable(errors.right(20000)));
        QVERIFY2(errors.contains(QLatin1String("ERROR: LeakSanitizer: detected memory leaks")),
                 qPrintable(errors.right(20000)));
        QVERIFY2(errors.contains(reported), qPrintable(errors.right(20000)));
        QVERIFY2(errors.contains(QLatin1String("4096 byte(s) leaked in 1 allocation(s)")),
                 qPrintable(errors.right(20000)));
    }
}

QTEST_GUILESS_MAIN(tst_LeakCheck)
#include "tst_leakcheck.moc"
