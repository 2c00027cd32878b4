#include "media/DOSOutputs.h"
#include "media/cExec.h"
#include "tests/controls/ModalDriver.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A /bin/sh one-liner; the script may hold single quotes but no double quotes.
bool RunScript(cExec& exec, const QString& script) {
    return exec.Run(QStringLiteral("/bin/sh"), QStringLiteral("-c \"%1\"").arg(script));
}

} // namespace

class tst_Runners : public QObject {
    Q_OBJECT
private slots:
    void streamsStayApart();
    void partialAndPendingReads();
    void inputEchoedBack();
    void endedStreamsAndKilling();
    void programPathWithABlank();
    void programThatCannotStart();
    void commandOutputsInPieces();
    void commandMessageBoxes();
};

void tst_Runners::streamsStayApart() {
    cExec exec;
    QVERIFY(RunScript(exec, "printf 'out1\\r\\nout2\\r\\nrest'; printf 'err:x;tail' >&2; exit 3"));
    QCOMPARE(exec.ReadLineOutput(), QString("out1\r\n"));
    QCOMPARE(exec.ReadLineOutput(), QString("out2\r\n"));
    QCOMPARE(exec.ReadLineOutput(), QString("rest")); // the end of the stream ends the line
    QCOMPARE(exec.ReadLineOutput(), QString());
    QVERIFY(exec.AtEndOfOutput());
    QCOMPARE(exec.ReadLineError(";"), QString("err:x;"));
    QCOMPARE(exec.ReadAllError(), QString("tail"));
    QVERIFY(exec.AtEndOfError());
    QCOMPARE(exec.ReadError(10), QString());
    QCOMPARE(exec.GetExitCode(), 3);
    QCOMPARE(exec.GetExitCode(), 0); // the child is forgotten

    // A child that never writes on one stream: that stream ends when the child does.
    QVERIFY(RunScript(exec, "printf 'only out'"));
    QCOMPARE(exec.ReadAllError(), QString());
    QVERIFY(exec.AtEndOfError());
    QCOMPARE(exec.ReadAllOutput(), QString("only out"));
    QCOMPARE(exec.GetExitCode(), 0);
}

void tst_Runners::partialAndPendingReads() {
    cExec exec;
    // The child writes its second piece only after a line on its input.
    QVERIFY(RunScript(exec, "printf '0123456789'; read go; printf 'abcdef'; exec sleep 30"));
    QCOMPARE(exec.ReadOutput(100), QString("0123456789")); // what came, not the 100 asked for
    QVERIFY(exec.WriteInput(QStringLiteral("go\n")));
    QCOMPARE(exec.ReadOutput(2), QString("ab")); // the rest came in the same write
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(exec.ReadPendingOutput(), QString("cdef"));
    QCOMPARE(exec.ReadPendingOutput(), QString()); // nothing waits, the child runs on
    QCOMPARE(exec.ReadPendingError(), QString());
    QVERIFY(waited.elapsed() < 10000);
    QVERIFY(!exec.AtEndOfOutput());
    QVERIFY(exec.KillProcess());
    QCOMPARE(exec.GetExitCode(), 0); // ended with exit code 0
}

void tst_Runners::inputEchoedBack() {
    cExec exec;
    QVERIFY(exec.Run(QStringLiteral("/bin/cat"), QString()));
    QVERIFY(exec.WriteInput(QStringLiteral("h\u00e9llo\r\n")));
    QCOMPARE(exec.ReadLineOutput(), QString("h\u00e9llo\r\n"));
    // Still running: its pipes are closed, so cat sees the end of its input and ends.
    QCOMPARE(exec.GetExitCode(), 0);
    QVERIFY(!exec.WriteInput(QStringLiteral("late")));
    QVERIFY(exec.AtEndOfOutput());
    QVERIFY(exec.AtEndOfError());

    // A child that has closed its input: the write fails instead of ending the program.
    QVERIFY(RunScript(exec, "exec 0<&-; printf 'closed'; exec sleep 30"));
    QCOMPARE(exec.ReadOutput(6), QString("closed"));
    QVERIFY(!exec.WriteInput(QStringLiteral("nobody reads this")));
    QVERIFY(exec.KillProcess());
    QCOMPARE(exec.GetExitCode(), 0);
}

void tst_Runners::endedStreamsAndKilling() {
    cExec exec;
    // The child closes its error stream and runs on: once that stream was read empty, KillProcess leaves
    // the child alone, and its own exit code follows.
    QVERIFY(RunScript(exec, "exec 2>&-; printf 'x'; sleep 1; exit 7"));
    QCOMPARE(exec.ReadAllError(), QString());
    QVERIFY(exec.AtEndOfError());
    QVERIFY(!exec.KillProcess());
    QCOMPARE(exec.ReadOutput(5), QString("x"));
    QCOMPARE(exec.GetExitCode(), 7);
    QVERIFY(!exec.KillProcess()); // no child any more
}

void tst_Runners::programPathWithABlank() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("a b"));
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/run me");
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s|' \"$@\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    cExec exec;
    QVERIFY(exec.Run(program, QStringLiteral("one \"two three\""), true, true)); // window flags mean nothing
    QCOMPARE(exec.ReadAllOutput(), QString("one|two three|"));
    QCOMPARE(exec.GetExitCode(), 0);
    QVERIFY(exec.Run(QStringLiteral("\"%1\"").arg(program), QStringLiteral("x")));
    QCOMPARE(exec.ReadAllOutput(), QString("x|"));
    QCOMPARE(exec.GetExitCode(), 0);
}

void tst_Runners::programThatCannotStart() {
    cExec exec;
    QVERIFY(!exec.Run(QStringLiteral("/nonexistent/program"), QStringLiteral("a")));
    QVERIFY(exec.AtEndOfOutput());
    QVERIFY(exec.AtEndOfError());
    QCOMPARE(exec.ReadOutput(5), QString());
    QVERIFY(!exec.WriteInput(QStringLiteral("x")));
    QCOMPARE(exec.GetExitCode(), 0);
    QVERIFY(!exec.KillProcess());
}

void tst_Runners::commandOutputsInPieces() {
    DOSOutputs dos;
    QStringList pieces;
    connect(&dos, &DOSOutputs::ReceiveOutputs, this, [&](const QString& piece) { pieces << piece; });
    // 600 digits on the output, then one letter on the error stream: both arrive joined.
    dos.ExecuteCommand(QStringLiteral(
        "/bin/sh -c \"i=0; while [ $i -lt 60 ]; do printf '0123456789'; i=$((i+1)); done; printf 'E' >&2\""));
    QVERIFY(pieces.size() >= 4);
    QCOMPARE(pieces.last(), QString());
    for (const QString& piece : pieces)
        QVERIFY2(piece.size() <= 256, qPrintable(QString::number(piece.size())));
    QCOMPARE(pieces.join(QString()), QString("0123456789").repeated(60) + "E");
    QCOMPARE(dos.m_CommandOutputs, "\r\n" + pieces.join("\r\n"));

    // The stored command line runs again, and the collected text grows.
    const QString before = dos.m_CommandOutputs;
    pieces.clear();
    dos.setCommandLine(QStringLiteral("/bin/sh -c \"printf 'h\\351'\"")); // "hé" in the system code page
    dos.ExecuteCommand();
    QCOMPARE(pieces, (QStringList{QString("h\u00e9"), QString()}));
    QCOMPARE(dos.m_CommandOutputs, before + QString("\r\nh\u00e9\r\n"));
}

void tst_Runners::commandMessageBoxes() {
    DOSOutputs dos;
    QStringList texts;
    ModalDriver driver({answerQuestion(QMessageBox::Ok, &texts), answerQuestion(QMessageBox::Ok, &texts)});
    dos.ExecuteCommand();
    dos.ExecuteCommand(QStringLiteral("\"/nonexistent/a program\" arg"));
    QVERIFY(driver.done());
    QCOMPARE(texts, (QStringList{"Command Line empty", "File or command not found"}));
    QCOMPARE(dos.m_CommandOutputs, QString());
}

QTEST_MAIN(tst_Runners)
#include "tst_runners.moc"
