// A recording made in the study screen's editor on the real main window: the main window is the
// recording's owner, and a cancel takes the marker out of the study screen's editor. The recorder is
// the real one, recording a generated tone from a program folder of the test.

#include "controls/FormsModule.h"
#include "editor/EditorHooks.h"
#include "editor/InsertRecordFileFrm.h"
#include "editor/NewEditor.h"
#include "tests/controls/ModalDriver.h"
#include "tests/editor/RecorderTestKit.h"
#include "tests/study/StudyFixture.h"

#include <QtTest>

using namespace studytest;

class tst_StudyRecording : public QObject {
    Q_OBJECT
private slots:
    void cancelTakesTheMarkerOutOfTheStudyEditor();
};

void tst_StudyRecording::cancelTakesTheMarkerOutOfTheStudyEditor() {
    StudyRun run;
    IntroFrm* w = run.start();
    QVERIFY(w);
    FormsModule::MainWindow = w;
    StudyRun::addCard(1, Row());
    run.startStudy(1, 2);
    QTRY_VERIFY(run.study->ThisCard);

    QTemporaryDir program;
    const QString programFolder = BaseMod::AppFolder;
    QVERIFY(!recordertest::InstallToneRecorder(program.path() + "/").isEmpty());
    BaseMod::AppFolder = program.path() + "/";
    const auto restore = qScopeGuard([&] {
        BaseMod::AppFolder = programFolder;
        EditorHooks::OpenRecordingWindow() = nullptr;
    });
    EditorHooks::OpenRecordingWindow() = InsertRecordFileFrm::Open;

    NewEditor* editor = run.study->NewEditor1;
    run.study->EditorReadOnlyCmd_Click();
    QVERIFY(!editor->EditorReadOnly);
    editor->insert_record_file();
    QPointer<InsertRecordFileFrm> dialog = qobject_cast<InsertRecordFileFrm*>(FormsModule::RecordingDialog.data());
    QVERIFY(dialog);
    QCOMPARE(dialog->Parent.data(), w);
    QCOMPARE(dialog->parentWidget(), w);
    const QString name = dialog->RecordFileName;
    QVERIFY(editor->getBackData().contains("M, " + name));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(dialog->RecordFilePath).size() > 0, 30000);

    QStringList texts;
    ModalDriver yes({answerQuestion(QMessageBox::Yes, &texts)});
    dialog->close();
    QTRY_VERIFY(yes.done());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 30000);
    QCOMPARE(texts, QStringList{"Are you sure you want to cancel recording?"});
    QVERIFY(!FormsModule::RecordingDialogOpen);
    QVERIFY(!editor->getBackData().contains("M, " + name));
    QVERIFY(!QFileInfo::exists(run.mediaFolder() + name));
}

QTEST_MAIN(tst_StudyRecording)
#include "tst_studyrecording.moc"
