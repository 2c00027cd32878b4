/*
 * Tests the folder browser and the two data-folder windows: the first-start window, which proposes
 * a data folder and creates it, and the change window, which only switches to an existing
 * ZorvekData folder. Each test gets temporary settings and an empty temporary root from init, and
 * cleanup removes both. The global DataPath and MediaFolder are cleared in both init and cleanup,
 * so no test sees another's folder. Modal dialogs are answered by a ModalDriver built before the
 * call that opens them, and done() is checked afterwards. Results are read from the stored
 * DataPath setting, the BaseMod globals and the files on disk.
 */
#include "controls/BrowseForFolder.h"
#include "controls/HtmlTextBox.h"
#include "controls/NewCMD.h"
#include "controls/SelectDataFolderPathFrm.h"
#include "controls/SelectDefaultDataStorageLocationFrm.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "store/MediaFolder.h"
#include "tests/controls/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads the stored data path; the tests take an empty result to mean that nothing was saved.
QString dataPathSetting() {
    return platform::GetSetting("Setting", "DataPath");
}

// mkpath creates every missing parent, so one call builds nested folders such as A/ZorvekData/J. A
// false result fails the QVERIFY around each call.
bool makeFolder(const QString& path) {
    return QDir().mkpath(path);
}

// Chooses a folder in the folder dialog.
ModalDriver::Step chooseFolder(const QString& folder) {
    return typeFileName(folder);
}

} // namespace

class tst_DataFolder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void browseForFolder();
    void firstStartCreatesTheDataFolder();
    void firstStartBrowseAddsZorvekData();
    void firstStartCannotBeDismissed();
    void firstStartRefusesAFolderItCannotCreate();
    void changeWindowBrowseFindsZorvekData();
    void changeWindowRefusesOtherFolders();
    void changeWindowSwitchesFolders();
    void changeWindowKeys();
    void changeDataFolderReopensTheCardDatabase();
    void bothWindowsReadRightToLeftUnderArabic();

private:
    // Both members are allocated in init and deleted in cleanup, so each test function starts with
    // a fresh settings store and an empty root folder.
    testsupport::TempSettings* m_settings = nullptr;
    QTemporaryDir* m_root = nullptr;
    // The result always ends in "/", so callers append relative names directly. It is only valid
    // between init and cleanup, because m_root is null outside them.
    QString root() const { return m_root->path() + "/"; }
};

// With both global paths cleared, a test has no data folder until it sets DataPath or calls
// SetDataPath itself.
void tst_DataFolder::init() {
    m_settings = new testsupport::TempSettings;
    m_root = new QTemporaryDir;
    BaseMod::DataPath.clear();
    BaseMod::MediaFolder.clear();
}

// The card database is closed before the temporary root is deleted, because a test may have opened
// it inside that root. The settings go last.
void tst_DataFolder::cleanup() {
    NewDBFunctionsMod::CloseListsRS();
    BaseMod::DataPath.clear();
    BaseMod::MediaFolder.clear();
    delete m_root;
    delete m_settings;
}

void tst_DataFolder::browseForFolder() {
    QVERIFY(makeFolder(root() + "Data"));
    {
        ModalDriver driver({chooseFolder(root() + "Data")});
        // The browser returns the folder without a trailing slash, unlike the data paths in the
        // other tests, which all end in "/".
        QCOMPARE(FileHandlingMod::BrowseForFolder("Select", false), root() + "Data"); // no final "/"
        QVERIFY(driver.done());
    }
    // Each pass cancels the dialog, so the result is empty. The step records whether the dialog
    // was read-only, which is expected only when newFolder is false.
    for (bool newFolder : {false, true}) {
        bool readOnly = !newFolder;
        ModalDriver driver({[&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return false;
            readOnly = dialog->testOption(QFileDialog::ReadOnly); // read-only: no new-folder button
            // The reject is queued, so it runs once control is back in the dialog's own event
            // loop.
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return true;
        }});
        QCOMPARE(FileHandlingMod::BrowseForFolder("Select", newFolder), QString());
        QVERIFY(driver.done());
        QCOMPARE(readOnly, !newFolder);
    }
}

void tst_DataFolder::firstStartCreatesTheDataFolder() {
    // The proposal ends in "/", and every path compared below is built the same way.
    const QString proposal = root() + "ZorvekData/";
    BaseMod::DataPath = proposal; // the main window's proposal, not made yet
    SelectDefaultDataStorageLocationFrm window;
    window.show();
    QCOMPARE(window.NewLocation(), proposal);
    QCOMPARE(window.windowTitle(), QStringLiteral("Mnemora"));

    // Calling the slot directly saves without any dialog. The missing folder is created, and its J
    // media subfolder receives every built-in media file.
    window.SaveCMD_Click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
    QVERIFY(QFileInfo(proposal).isDir());
    for (const auto& file : FileHandlingMod::BuiltInMediaFiles())
        QVERIFY2(QFileInfo::exists(proposal + "J/" + file.name), qPrintable(file.name));
    QCOMPARE(BaseMod::DataPath, proposal);
    QCOMPARE(BaseMod::MediaFolder, proposal + "J/");
    QCOMPARE(dataPathSetting(), proposal);

    // Without a proposal the window offers ZorvekData in the home folder.
    BaseMod::DataPath.clear();
    SelectDefaultDataStorageLocationFrm second;
    QCOMPARE(second.NewLocation(), QDir::homePath() + "/ZorvekData/");
}

// Browse appends ZorvekData to the chosen folder unless that folder is already named ZorvekData.
// For example, Data becomes Data/ZorvekData/, while Old/ZorvekData becomes Old/ZorvekData/.
void tst_DataFolder::firstStartBrowseAddsZorvekData() {
    QVERIFY(makeFolder(root() + "Data"));
    QVERIFY(makeFolder(root() + "Old/ZorvekData"));
    BaseMod::DataPath = root() + "ZorvekData/";
    SelectDefaultDataStorageLocationFrm window;
    window.show();
    {
        ModalDriver driver({chooseFolder(root() + "Data")});
        window.BrowseCMD_Click();
        QVERIFY(driver.done());
    }
    QCOMPARE(window.NewLocation(), root() + "Data/ZorvekData/");
    {
        ModalDriver driver({chooseFolder(root() + "Old/ZorvekData")});
        window.BrowseCMD_Click();
        QVERIFY(driver.done());
    }
    QCOMPARE(window.NewLocation(), root() + "Old/ZorvekData/");
    {
        // Cancelled: nothing changes.
        ModalDriver driver({[](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (dialog)
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return dialog != nullptr;
        }});
        window.BrowseCMD_Click();
        QVERIFY(driver.done());
    }
    QCOMPARE(window.NewLocation(), root() + "Old/ZorvekData/");

    // Enter runs Ok: the browsed folder is created (one level) and stored.
    window.setNewLocation(root() + "Data/ZorvekData/");
    QTest::keyClick(window.NewLocationTxt->input(), Qt::Key_Return);
    QVERIFY(!window.isVisible());
    QVERIFY(QFileInfo(root() + "Data/ZorvekData/J").isDir());
    QCOMPARE(dataPathSetting(), root() + "Data/ZorvekData/");
}

// Both Close and Escape leave the window showing and store nothing, so the first start can only
// end by saving a folder.
void tst_DataFolder::firstStartCannotBeDismissed() {
    BaseMod::DataPath = root() + "ZorvekData/";
    SelectDefaultDataStorageLocationFrm window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.close();
    QVERIFY(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QVERIFY(dataPathSetting().isEmpty());
}

// Three folders are refused, each with exactly one message: one whose parents do not exist (only
// one level is created), one below a plain file, and a relative path. After each, the window stays
// open and neither the setting nor DataPath is set.
void tst_DataFolder::firstStartRefusesAFolderItCannotCreate() {
    QVERIFY(testsupport::writeFile(root() + "file", "x"));
    SelectDefaultDataStorageLocationFrm window;
    window.show();
    const QStringList refused = {root() + "missing/deeper/ZorvekData/", root() + "file/ZorvekData/", "relative/"};
    for (const QString& folder : refused) {
        window.setNewLocation(folder);
        QStringList messages;
        ModalDriver driver({answerQuestion(QMessageBox::Ok, &messages)});
        window.SaveCMD_Click();
        QVERIFY(driver.done());
        QCOMPARE(messages.size(), 1);
        QVERIFY(window.isVisible());
        QVERIFY(dataPathSetting().isEmpty());
        QVERIFY(BaseMod::DataPath.isEmpty());
    }
}

// The change window starts from the current DataPath and shows it in Label3. Its new location
// starts empty until the user browses or types.
void tst_DataFolder::changeWindowBrowseFindsZorvekData() {
    QVERIFY(makeFolder(root() + "A/ZorvekData/J"));
    QVERIFY(makeFolder(root() + "B/ZorvekData"));
    QVERIFY(makeFolder(root() + "C"));
    BaseMod::SetDataPath(root() + "A/ZorvekData/");
    SelectDataFolderPathFrm window;
    window.show();
    QCOMPARE(window.StartLocation(), root() + "A/ZorvekData/");
    QVERIFY(window.Label3->Caption().endsWith(root() + "A/ZorvekData/"));
    QVERIFY(window.NewLocation().isEmpty());

    // Folder B holds a ZorvekData subfolder, so browsing to B selects B/ZorvekData/.
    ModalDriver driver({chooseFolder(root() + "B")});
    window.BrowseCMD_Click();
    QVERIFY(driver.done());
    QCOMPARE(window.NewLocation(), root() + "B/ZorvekData/");

    // A folder without ZorvekData stays itself, and Ok asks for the ZorvekData folder.
    ModalDriver driver2({chooseFolder(root() + "C")});
    window.BrowseCMD_Click();
    QVERIFY(driver2.done());
    QCOMPARE(window.NewLocation(), root() + "C/");
    QStringList messages;
    ModalDriver driver3({answerQuestion(QMessageBox::Ok, &messages)});
    // Saving a folder that is not a ZorvekData folder shows one message. The window stays open,
    // the entry is kept and nothing is stored.
    window.SaveCMD_Click();
    QVERIFY(driver3.done());
    QCOMPARE(messages, QStringList{"Please, select \"ZorvekData\" folder\nChange_Data_Location_Help"});
    QVERIFY(window.isVisible());
    QCOMPARE(window.NewLocation(), root() + "C/");
    QVERIFY(dataPathSetting().isEmpty());
}

// Each system location is refused with the same message, and the entry is cleared after each
// refusal.
void tst_DataFolder::changeWindowRefusesOtherFolders() {
    QVERIFY(makeFolder(root() + "A/ZorvekData/J"));
    BaseMod::SetDataPath(root() + "A/ZorvekData/");
    SelectDataFolderPathFrm window;
    window.show();
    const QString notAccessible = "This folder is not accessible, it may be read only, try to move it to another "
                                  "writable location then select the new location here.";
    for (const QString& folder : {QStringLiteral("/usr/share/ZorvekData/"), QStringLiteral("/ZorvekData/"),
                                  QStringLiteral("/etc/ZorvekData/"), QStringLiteral("/proc/ZorvekData/")}) {
        window.setNewLocation(folder);
        QStringList messages;
        ModalDriver driver({answerQuestion(QMessageBox::Ok, &messages)});
        window.SaveCMD_Click();
        QVERIFY(driver.done());
        QCOMPARE(messages, QStringList{notAccessible});
        QVERIFY(window.NewLocation().isEmpty());
        QVERIFY(window.isVisible());
    }
    QVERIFY(dataPathSetting().isEmpty());
    QCOMPARE(BaseMod::DataPath, root() + "A/ZorvekData/");
    // A path that only shares letters with a system folder, such as /usrdata, is not treated as a
    // system folder; neither is the temporary root.
    QVERIFY(!SelectDataFolderPathFrm::IsSystemFolder("/usrdata/ZorvekData/"));
    QVERIFY(!SelectDataFolderPathFrm::IsSystemFolder(root() + "ZorvekData/"));

    // A ZorvekData folder that has gone is not stored.
    window.setNewLocation(root() + "Gone/ZorvekData/");
    QStringList messages;
    ModalDriver driver({answerQuestion(QMessageBox::Ok, &messages)});
    window.SaveCMD_Click();
    QVERIFY(driver.done());
    QCOMPARE(messages.size(), 1);
    QVERIFY(dataPathSetting().isEmpty());
    // The reload flag stays false when nothing is stored.
    QVERIFY(!window.ReloadAllCardSetsAfterChangingDataFolderLocation);
}

// The reload flag is set only when the saved folder differs from the current one. Switching to B
// also updates both globals and fills B's J folder with the built-in media, although B had no J
// folder.
void tst_DataFolder::changeWindowSwitchesFolders() {
    QVERIFY(makeFolder(root() + "A/ZorvekData/J"));
    QVERIFY(makeFolder(root() + "B/ZorvekData"));
    BaseMod::SetDataPath(root() + "A/ZorvekData/");
    {
        // The current folder again: stored, nothing to reload.
        SelectDataFolderPathFrm window;
        window.show();
        window.setNewLocation(root() + "A/ZorvekData/");
        window.SaveCMD_Click();
        QVERIFY(!window.isVisible());
        QVERIFY(!window.ReloadAllCardSetsAfterChangingDataFolderLocation);
        QCOMPARE(dataPathSetting(), root() + "A/ZorvekData/");
    }
    {
        SelectDataFolderPathFrm window;
        window.show();
        window.setNewLocation(root() + "B/ZorvekData/");
        window.SaveCMD_Click();
        QVERIFY(!window.isVisible());
        QVERIFY(window.ReloadAllCardSetsAfterChangingDataFolderLocation);
        QCOMPARE(dataPathSetting(), root() + "B/ZorvekData/");
        QCOMPARE(BaseMod::DataPath, root() + "B/ZorvekData/");
        QCOMPARE(BaseMod::MediaFolder, root() + "B/ZorvekData/J/");
        for (const auto& file : FileHandlingMod::BuiltInMediaFiles())
            QVERIFY(QFileInfo::exists(BaseMod::MediaFolder + file.name));
    }
    {
        // Cancel changes nothing.
        SelectDataFolderPathFrm window;
        window.show();
        window.setNewLocation(root() + "A/ZorvekData/");
        window.CancelCmd_Click();
        QVERIFY(!window.isVisible());
        QCOMPARE(BaseMod::DataPath, root() + "B/ZorvekData/");
        QCOMPARE(dataPathSetting(), root() + "B/ZorvekData/");
    }
}

// Only a full Enter press without modifiers in the entry field saves the folder.
void tst_DataFolder::changeWindowKeys() {
    QVERIFY(makeFolder(root() + "A/ZorvekData/J"));
    QVERIFY(makeFolder(root() + "B/ZorvekData"));
    BaseMod::SetDataPath(root() + "A/ZorvekData/");
    SelectDataFolderPathFrm window;
    window.show();
    window.setNewLocation(root() + "B/ZorvekData/");

    // An Enter released here that went down elsewhere does nothing; so does Shift+Enter.
    QTest::keyRelease(window.NewLocationTxt->input(), Qt::Key_Return);
    QVERIFY(window.isVisible());
    QTest::keyClick(window.NewLocationTxt->input(), Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(window.isVisible());
    QVERIFY(dataPathSetting().isEmpty());

    // A plain Enter both pressed and released in the field saves B, just as SaveCMD_Click does,
    // and marks the reload.
    QTest::keyClick(window.NewLocationTxt->input(), Qt::Key_Return);
    QVERIFY(!window.isVisible());
    QVERIFY(window.ReloadAllCardSetsAfterChangingDataFolderLocation);

    // Esc closes without change.
    SelectDataFolderPathFrm second;
    second.show();
    second.setNewLocation(root() + "A/ZorvekData/");
    // Escape closes the window without saving. DataPath is still B, because the earlier save in
    // this test switched it.
    QTest::keyClick(second.NewLocationTxt->input(), Qt::Key_Escape);
    QVERIFY(!second.isVisible());
    QCOMPARE(BaseMod::DataPath, root() + "B/ZorvekData/");
}

// The folder must exist in A first so the database can be opened there before the change.
void tst_DataFolder::changeDataFolderReopensTheCardDatabase() {
    QVERIFY(makeFolder(root() + "A/ZorvekData/J"));
    QVERIFY(makeFolder(root() + "B/ZorvekData"));
    BaseMod::SetDataPath(root() + "A/ZorvekData/");
    NewDBFunctionsMod::ConnectListsRS();
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), NewDBFunctionsMod::CardDatabaseState::Open);

    // ChangeDataFolder opens the change window modally. This step fills in B and queues the save,
    // so the save runs inside that modal loop.
    ModalDriver driver({[&](QWidget* w) {
        auto* window = qobject_cast<SelectDataFolderPathFrm*>(w);
        if (!window)
            return false;
        window->setNewLocation(root() + "B/ZorvekData/");
        QMetaObject::invokeMethod(window, &SelectDataFolderPathFrm::SaveCMD_Click, Qt::QueuedConnection);
        return true;
    }});
    // After the switch, the card database is open again on ConfigDB.db in the new folder, and that
    // file now exists there.
    QVERIFY(SelectDataFolderPathFrm::ChangeDataFolder(nullptr));
    QVERIFY(driver.done());
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), NewDBFunctionsMod::CardDatabaseState::Open);
    QCOMPARE(NewDBFunctionsMod::CardDatabasePath(), root() + "B/ZorvekData/ConfigDB.db");
    QVERIFY(QFileInfo::exists(root() + "B/ZorvekData/ConfigDB.db"));
}

// The same checks run for both windows under a left-to-right language and a right-to-left one,
// with the globals set before the windows are built.
void tst_DataFolder::bothWindowsReadRightToLeftUnderArabic() {
    struct Language {
        QString name;
        bool rightToLeft;
    };
    for (const Language& language : {Language{"English", false}, Language{"Arabic", true}}) {
        GraphicsModule::DisplayLanguage = language.name;
        BaseMod::RightToLeft = language.rightToLeft;
        SelectDefaultDataStorageLocationFrm first;
        SelectDataFolderPathFrm change;
        for (QDialog* window : {static_cast<QDialog*>(&first), static_cast<QDialog*>(&change)}) {
            auto* label = window->findChild<QLabel*>();
            // Placed on the right by the window, the text on its right side too, not turned round twice.
            const int gap = language.rightToLeft ? window->width() - label->x() - label->width() : label->x();
            QVERIFY2(gap < 20, qPrintable(QString::number(gap)));
            // With AlignAbsolute, AlignRight means the physical right edge even under a
            // right-to-left layout direction, so the label text is not mirrored a second time.
            const bool onTheRight = (label->alignment() & Qt::AlignAbsolute) && (label->alignment() & Qt::AlignRight);
            QCOMPARE(onTheRight, language.rightToLeft);
            QCOMPARE(label->layoutDirection() == Qt::RightToLeft, language.rightToLeft);
            // Every cmd button in the window takes picture alignment 2 under right-to-left and 0
            // otherwise.
            for (cmd* button : window->findChildren<cmd*>())
                QCOMPARE(button->PictureAlign(), qint16(language.rightToLeft ? 2 : 0));
        }
    }
    // These globals outlive the test, so they are reset to English and left-to-right.
    GraphicsModule::DisplayLanguage = QStringLiteral("English");
    BaseMod::RightToLeft = false;
}

QTEST_MAIN(tst_DataFolder)
#include "tst_datafolder.moc"
