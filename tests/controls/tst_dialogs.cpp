/*
 * Drives the program's file and colour dialogs through ModalDriver and checks what they return. A
 * driver is built with a list of steps before each blocking call; each step is handed a window and
 * answers whether it acted. Steps close a dialog by queuing accept or reject, so the dialog closes
 * from its own event loop after the step returns. Afterwards driver.done() confirms every step was
 * used. The checks cover FormsModule::ShowBrowseDialog and DialogResult, ShowColorDialogFrm,
 * mCommon's colour and cursor helpers, and cOpenSaveDialog's flags and filters. Colours travel as
 * integers with red in the low byte.
 */
#include "controls/FileDialogFolders.h"
#include "controls/FormsModule.h"
#include "controls/cOpenSaveDialog.h"
#include "controls/frmCD.h"
#include "controls/mCommon.h"
#include "tests/controls/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

// Builds a step that rejects any QDialog except a frmCD and answers false for every other window.
// The reject is queued so it runs inside the dialog's own loop once the step has returned, not
// during the driver's callback.
ModalDriver::Step cancelDialog() {
    return [](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || qobject_cast<frmCD*>(w))
            return false;
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return true;
    };
}

// A Qt Test object: each private slot runs as a test function, and a slot ending in _data feeds
// rows to the test of the same name.
class tst_Dialogs : public QObject {
    Q_OBJECT
    // The dialogs remember their folders in the settings store: never the learner's.
    testsupport::TempSettings m_settings;
private slots:
    void saveAddsTheFilterExtension_data();
    void saveAddsTheFilterExtension();
    void saveAsksBeforeReplacingTheFinalFile();
    void openReturnsAnExistingFileOrNothing();
    void cancelledFileDialogGivesEmptyText();
    void fileDialogsOpenOverTheirWindowInTheKindsLastFolder();
    void colourDialog();
    void colourDialogFullOpen();
    void findRgb_data();
    void findRgb();
    void colourPartsAndCursor();
    void filterParts();
};

// Each row pairs the name typed with the expected file name. The filter's extension is added
// unless the name already ends in it, with letter case ignored. So "song.MP3" stays as typed,
// while "song.txt" becomes "song.txt.mp3".
void tst_Dialogs::saveAddsTheFilterExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("no extension") << "song"
                                  << "song.mp3";
    QTest::newRow("upper-case extension is the extension") << "song.MP3"
                                                           << "song.MP3";
    QTest::newRow("right extension") << "song.mp3"
                                     << "song.mp3";
    QTest::newRow("other extension") << "song.txt"
                                     << "song.txt.mp3";
}

// The save dialog proposes the default name plus the filter's extension, which is captured into
// proposed. The path chosen is both returned and stored in FormsModule::DialogResult.
void tst_Dialogs::saveAddsTheFilterExtension() {
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QTemporaryDir dir;
    QStringList proposed;
    // The driver must exist before ShowBrowseDialog blocks, so its step can act once the dialog
    // shows.
    ModalDriver driver({typeFileName(dir.path() + "/" + typed, &proposed)});
    const QString chosen =
        FormsModule::ShowBrowseDialog(false, "Save", "Recordings File 2026-12-12", "Audio File (*.mp3)|*.mp3");
    QVERIFY(driver.done());
    QCOMPARE(proposed, QStringList{"Recordings File 2026-12-12.mp3"});
    QCOMPARE(chosen, dir.path() + "/" + result);
    QCOMPARE(FormsModule::DialogResult, chosen);
}

void tst_Dialogs::saveAsksBeforeReplacingTheFinalFile() {
    QTemporaryDir dir;
    const QString existing = dir.path() + "/song.mp3";
    QVERIFY(testsupport::writeFile(existing, "ID3"));
    QStringList questions;

    // "song" becomes "song.mp3", which exists: No goes back to the dialog, where the user cancels.
    {
        // Steps in order: type the name, answer the replace question No (which returns to the
        // dialog), then cancel it. An empty result means no file was chosen.
        ModalDriver driver(
            {typeFileName(dir.path() + "/song"), answerQuestion(QMessageBox::No, &questions), cancelDialog()});
        QCOMPARE(FormsModule::ShowBrowseDialog(false, "Save", "x", "Audio File (*.mp3)|*.mp3"), QString());
        QVERIFY(driver.done());
    }
    // The questions list is shared across the blocks, so at this point it holds only the first
    // block's question.
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions[0].contains("song.mp3"));

    // Yes replaces it.
    {
        ModalDriver driver({typeFileName(dir.path() + "/song"), answerQuestion(QMessageBox::Yes, &questions)});
        QCOMPARE(FormsModule::ShowBrowseDialog(false, "Save", "x", "Audio File (*.mp3)|*.mp3"), existing);
        QVERIFY(driver.done());
    }

    // "song.mp3.mp3" does not exist, so nothing is asked even though "song.mp3" does.
    {
        // The existence check runs on the final name. "song.mp3.txt" gets ".mp3" appended, and
        // only "song.mp3.txt.mp3" is checked, which does not exist.
        ModalDriver driver({typeFileName(dir.path() + "/song.mp3.txt")});
        QCOMPARE(FormsModule::ShowBrowseDialog(false, "Save", "x", "Audio File (*.mp3)|*.mp3"),
                 dir.path() + "/song.mp3.txt.mp3");
        QVERIFY(driver.done());
    }
    // Two questions in all: one from the No block and one from the Yes block. The third block
    // asked none.
    QCOMPARE(questions.size(), 2);
}

void tst_Dialogs::openReturnsAnExistingFileOrNothing() {
    QTemporaryDir dir;
    const QString existing = dir.path() + "/set.Mnemora";
    QVERIFY(testsupport::writeFile(existing, "PK"));
    {
        ModalDriver driver({typeFileName(existing)});
        QCOMPARE(FormsModule::ShowBrowseDialog(true, "Import & Open", "", "Mnemora (*.Mnemora)|*.Mnemora"), existing);
        QVERIFY(driver.done());
    }
    // A name of a file that does not exist is refused by the dialog itself: it tells so and stays open.
    {
        QStringList messages;
        // The Ok step answers the message about the missing file. The cancel step then closes the
        // dialog, which is still open.
        ModalDriver driver({typeFileName(dir.path() + "/missing.Mnemora"), answerQuestion(QMessageBox::Ok, &messages),
                            cancelDialog()});
        QCOMPARE(FormsModule::ShowBrowseDialog(true, "Import & Open", "", "Mnemora (*.Mnemora)|*.Mnemora"), QString());
        QVERIFY(driver.done());
        QCOMPARE(messages.size(), 1);
    }
}

// Both the open and the save paths must return empty text on cancel. DialogResult is seeded with a
// stale value first, but only the return value is compared.
void tst_Dialogs::cancelledFileDialogGivesEmptyText() {
    for (bool forOpen : {true, false}) {
        FormsModule::DialogResult = "old";
        ModalDriver driver({cancelDialog()});
        QCOMPARE(FormsModule::ShowBrowseDialog(forOpen, "t", "name", "Audio File (*.mp3)|*.mp3"), QString());
        QVERIFY(driver.done());
    }
}

void tst_Dialogs::fileDialogsOpenOverTheirWindowInTheKindsLastFolder() {
    QTemporaryDir pictures, subtitles;
    QVERIFY(testsupport::writeFile(pictures.path() + "/a.png", "png"));
    QVERIFY(testsupport::writeFile(subtitles.path() + "/a.srt", "1"));
    QWidget owner;
    owner.setGeometry(300, 200, 700, 500);
    owner.show();
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));

    // Opens one dialog, notes its folder and where it stands, and chooses the file (or cancels).
    const auto open = [&](const QString& filter, const QString& choose, QString* folder, QRect* placed = nullptr) {
        ModalDriver driver({[&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return false;
            *folder = dialog->directory().absolutePath();
            if (placed)
                *placed = dialog->frameGeometry();
            if (choose.isEmpty())
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            else
                return typeFileName(choose)(w);
            return true;
        }});
        const QString chosen = FormsModule::ShowBrowseDialog(true, "Open", "", filter);
        QVERIFY(driver.done());
        QCOMPARE(chosen, choose);
    };
    const QString pictureFilter = "Picture files (*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png";
    const QString subtitleFilter = "Subtiles files (*.srt;*.vtt)|*.srt;*.vtt";
    QString folder;
    QRect placed;
    open(pictureFilter, pictures.path() + "/a.png", &folder, &placed);
    // Nothing remembered yet: the desktop's picture folder or home, never the program's working folder.
    QVERIFY2(folder == QDir::homePath() || folder == QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
             qPrintable(folder));
    // The dialog's centre must fall inside the owner's frame, showing it opens over the window
    // that was active.
    QVERIFY2(owner.frameGeometry().contains(placed.center()),
             qPrintable(QString("%1,%2").arg(placed.x()).arg(placed.y())));
    // A cancelled dialog still shows where it starts: the folder of the picture chosen just
    // before.
    open(pictureFilter, "", &folder);
    QCOMPARE(folder, pictures.path()); // pictures again: where the last one came from
    open(subtitleFilter, subtitles.path() + "/a.srt", &folder);
    QVERIFY(folder != pictures.path()); // another kind keeps its own folder
    open(subtitleFilter, "", &folder);
    QCOMPARE(folder, subtitles.path());
    open(pictureFilter, "", &folder);
    QCOMPARE(folder, pictures.path());
    // The folders live in the settings store, so the next start finds them too.
    QCOMPARE(FileDialogFolders::StartFolder("Subtitles"), subtitles.path());
    // KindOf gives the key a filter's folder is stored under. These two kinds were not opened
    // above.
    QCOMPARE(FileDialogFolders::KindOf("Mnemora (*.Mnemora)|*.Mnemora"), QString("Packages"));
    QCOMPARE(FileDialogFolders::KindOf("Audio File (*.mp3)|*.mp3"), QString("Audio"));
}

void tst_Dialogs::colourDialog() {
    // Cancelled: "-1".
    {
        ModalDriver driver({cancelDialog()});
        // Preset "255" is pure red in the 0x00BBGGRR order. Cancelling leaves "-1" in
        // DialogResult.
        FormsModule::ShowColorDialogFrm(nullptr, "255");
        QVERIFY(driver.done());
        QCOMPARE(FormsModule::DialogResult, QStringLiteral("-1"));
    }
    // Confirmed: the preset colour comes back; black gives "0"; colours are 0x00BBGGRR.
    struct Case {
        QString preset;
        QColor choose;
        QString result;
    };
    // An invalid choose means accept the preset untouched. Choosing red 0x11, green 0x22, blue
    // 0x33 reads back as 0x332211, because red goes to the low byte.
    const QList<Case> cases = {
        {"255", QColor(), "255"},                                   // pure red, as preset
        {"12345abc", QColor(), "12345"},                            // the leading number
        {"", QColor(0, 0, 0), "0"},                                 // black
        {"0", QColor(0x11, 0x22, 0x33), QString::number(0x332211)}, // blue in the high byte
    };
    for (const Case& c : cases) {
        QColor preselected;
        // Notes the colour the dialog opened with, picks another when choose is valid, then queues
        // accept.
        ModalDriver driver({[&](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            if (!dialog)
                return false;
            preselected = dialog->currentColor();
            if (c.choose.isValid())
                dialog->setCurrentColor(c.choose);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        }});
        FormsModule::ShowColorDialogFrm(nullptr, c.preset);
        QVERIFY(driver.done());
        QCOMPARE(FormsModule::DialogResult, c.result);
        // Only the red preset has its opening colour checked: "255" must open the dialog on
        // QColor(255, 0, 0).
        if (c.preset == "255")
            QCOMPARE(preselected, QColor(255, 0, 0));
    }
}

void tst_Dialogs::colourDialogFullOpen() {
    for (bool fullOpen : {false, true}) {
        bool pickerShown = false, pickerAfterDefine = false, defineShown = false;
        ModalDriver driver({[&](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            if (!dialog)
                return false;
            QWidget* picker = nullptr;
            // The picker is found by its class-name suffix, since the test has no type to cast it
            // to.
            for (QWidget* child : dialog->findChildren<QWidget*>())
                if (QByteArray(child->metaObject()->className()).endsWith("QColorPicker"))
                    picker = child;
            pickerShown = picker && picker->isVisible();
            // The folded dialog shows a DefineCustomColours button. Clicking it must show the
            // picker and hide the button itself.
            auto* define = dialog->findChild<QPushButton*>("DefineCustomColours");
            defineShown = define && define->isVisible();
            if (define) {
                define->click();
                pickerAfterDefine = picker && picker->isVisible() && !define->isVisible();
            }
            dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        }});
        // ChooseColorDialog returns the chosen colour as 0x00BBGGRR, so red 0x11, green 0x22, blue
        // 0x33 gives 0x332211.
        QCOMPARE(mCommon::ChooseColorDialog(nullptr, fullOpen, 255), qint32(0x332211));
        QVERIFY(driver.done());
        // Fully open, the picker shows at once and the define button does not; folded, the reverse
        // holds.
        QCOMPARE(pickerShown, fullOpen);
        QCOMPARE(defineShown, !fullOpen);
        QCOMPARE(pickerAfterDefine, !fullOpen); // folded, the part opens with its button
    }
}

// FindRGB reads the low byte as red. For example, 0xC0FFFF gives red 0xFF, green 0xFF and blue
// 0xC0, so "RGB(255,255,192)".
void tst_Dialogs::findRgb_data() {
    QTest::addColumn<qint32>("colour");
    QTest::addColumn<QString>("text");
    QTest::newRow("light grey") << qint32(0xF0F0F0) << "RGB(240,240,240)";
    QTest::newRow("red") << qint32(255) << "RGB(255,0,0)";
    QTest::newRow("blue") << qint32(0xFF0000) << "RGB(0,0,255)";
    QTest::newRow("balloon yellow") << qint32(0xC0FFFF) << "RGB(255,255,192)";
    QTest::newRow("black") << qint32(0) << "RGB(0,0,0)";
}

void tst_Dialogs::findRgb() {
    QFETCH(qint32, colour);
    QFETCH(QString, text);
    QCOMPARE(mCommon::FindRGB(colour), text);
}

void tst_Dialogs::colourPartsAndCursor() {
    int red = -1, green = -1, blue = -1;
    // SplitRGB fills the three out-parameters, which start at -1 so a part left unset would show.
    mCommon::SplitRGB(qint32(0xC0FFFF), red, green, blue);
    QCOMPARE(QList<int>({red, green, blue}), QList<int>({255, 255, 192}));
    // A plain colour passes through TranslateColor unchanged.
    QCOMPARE(mCommon::TranslateColor(qint32(0x123456)), qint32(0x123456));
    // A system colour reference gives the palette's current colour.
    const QColor face = QApplication::palette().color(QPalette::Button);
    mCommon::SplitRGB(qint32(0x8000000F), red, green, blue);
    QCOMPARE(QList<int>({red, green, blue}), QList<int>({face.red(), face.green(), face.blue()}));
    // Resolving the system reference yields a plain, non-negative colour value.
    QVERIFY(mCommon::TranslateColor(qint32(0x8000000F)) >= 0);

    QWidget window;
    window.setGeometry(200, 150, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The cursor is put at 50,60, left of and above the window placed at 200,150.
    QCursor::setPos(50, 60);
    // QTRY retries because the platform may report the moved cursor only later.
    QTRY_COMPARE(mCommon::CursorX(), 50);
    QCOMPARE(mCommon::CursorY(), 60);
    // Left of and above the window the coordinates are negative.
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    // With a window given, the position is taken relative to its client origin: global 50 minus
    // the origin's global x.
    QCOMPARE(mCommon::CursorX(&window), 50 - origin.x());
    QCOMPARE(mCommon::CursorY(&window), 60 - origin.y());
    QVERIFY(mCommon::CursorX(&window) < 0);
}

void tst_Dialogs::filterParts() {
    // System colours are resolved against the palette: button face is the palette's button colour.
    const QColor face = QApplication::palette().color(QPalette::Button);
    QCOMPARE(mCommon::FindRGB(qint32(0x8000000F)),
             QString("RGB(%1,%2,%3)").arg(face.red()).arg(face.green()).arg(face.blue()));

    // FilterExtension takes the pattern after the pipe without "*.". A bare "*" gives empty text.
    QCOMPARE(frmCD::FilterExtension("Audio File (*.mp3)|*.mp3"), QStringLiteral("mp3"));
    QCOMPARE(frmCD::FilterExtension("Mnemora (*.Mnemora)|*.Mnemora"), QStringLiteral("Mnemora"));
    QCOMPARE(frmCD::FilterExtension("All files|*"), QString());
    // QtNameFilters turns each label|patterns pair into one Qt filter with its patterns
    // space-separated in parentheses. A pattern list already in the label is replaced, not
    // repeated.
    QCOMPARE(cOpenSaveDialog::QtNameFilters("Picture files (*.bmp;*.png)|*.bmp;*.png|Audio|*.mp3"),
             (QStringList{"Picture files (*.bmp *.png)", "Audio (*.mp3)"}));

    cOpenSaveDialog dialog;
    // setFlags keeps only the flags it supports, so EXTENSIONDIFFERENT is dropped. After -5 the
    // flags still read back as FILEMUSTEXIST.
    dialog.setFlags(cOpenSaveDialog::OFN_FILEMUSTEXIST | cOpenSaveDialog::OFN_EXTENSIONDIFFERENT);
    QCOMPARE(dialog.Flags(), cOpenSaveDialog::OFN_FILEMUSTEXIST);
    dialog.setFlags(-5);
    QCOMPARE(dialog.Flags(), cOpenSaveDialog::OFN_FILEMUSTEXIST);

    // Without CancelError a cancel leaves Canceled false; with it, Canceled is set.
    for (bool cancelError : {false, true}) {
        cOpenSaveDialog d;
        d.setCancelError(cancelError);
        ModalDriver driver({cancelDialog()});
        // ShowOpen answers false on cancel either way; only Canceled depends on CancelError.
        QVERIFY(!d.ShowOpen(nullptr));
        QCOMPARE(d.Canceled, cancelError);
    }
}

QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
