#pragma once

// The main window on temporary folders: a HOME, a settings store, a data folder with its card database,
// a program folder of its own (with a copy of the built lang.db), and stand-ins for the two screens the
// window hosts.

#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/HostedScreens.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "shell/IntroFrm.h"
#include "shell/ShadowStrip.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "store/LanguageDatabase.h"
#include "tests/controls/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>

class FakeStudyScreen : public QWidget, public StudyScreen {
public:
    int loads = 0, saves = 0, helps = 0, resets = 0;
    bool refuseSave = false;
    qint32 cardSetId = 0;
    // Called when a session shows its first card.
    std::function<void()> onShowNextCard;
    // Called inside the load, as if its page wait let this event through.
    std::function<void()> onLoad;
    QWidget* screenWidget() override { return this; }
    void loadControl() override {
        ++loads;
        if (onLoad)
            onLoad();
    }
    bool saveThisCard() override {
        ++saves;
        return !refuseSave;
    }
    void HelpCMD_Click() override { ++helps; }
    qint32 SelectedCardSetID() const override { return cardSetId; }
    void setSelectedCardSetID(qint32 id) override { cardSetId = id; }
    void ResetCtlProp() override { ++resets; }
    void ShowNextCard() override {
        if (onShowNextCard)
            onShowNextCard();
    }
    qint32 ShownCardID() const override { return -1; }
    qint32 ShownCardSetID() const override { return -1; }
};

class FakeBrowserScreen : public QWidget, public CardSetBrowserScreen {
public:
    int loads = 0;
    qint32 cardSetId = 0, startupMode = 0, preCardId = 0;
    QString banner;
    // Called when the browser fills its list.
    std::function<void(qint32 listMode)> onSelectMode;
    // Called inside the load, as if its page wait let this event through.
    std::function<void()> onLoad;
    QWidget* screenWidget() override { return this; }
    void loadControl() override {
        ++loads;
        if (onLoad)
            onLoad();
    }
    void setPreCardID(qint32 id) override { preCardId = id; }
    void setStartupFrmMode(qint32 mode) override { startupMode = mode; }
    qint32 StartupFrmMode() const override { return startupMode; }
    void GotoLast() override {}
    void SetBannerLBL(const QString& name) override { banner = name; }
    void setSelectedCardSetID(qint32 id) override { cardSetId = id; }
    void SelectMode(qint32 listMode) override {
        if (onSelectMode)
            onSelectMode(listMode);
    }

    // What a card window asked of the browser, one entry per call ("GotoValue 12", "setBackData &nbsp;").
    QStringList calls;
    // The cards listed; GotoValue finds only these.
    QList<qint32> listed;
    QString multiSelected;
    std::shared_ptr<card> selectedCard;
    void RefreshDisplay() override { calls << "RefreshDisplay"; }
    bool GotoValue(qint32 cardId) override {
        calls << QString("GotoValue %1").arg(cardId);
        return listed.contains(cardId);
    }
    void RemoveElementByValue(qint32 cardId) override {
        calls << QString("RemoveElementByValue %1").arg(cardId);
        listed.removeAll(cardId);
    }
    void UpdateItemByValue(const QString& cardId, const QString& front, bool suspended,
                           const QString& others) override {
        calls << QString("UpdateItemByValue %1 %2 %3 %4").arg(cardId, front, suspended ? "1" : "0", others);
    }
    void setBackData(const QString& htmlText) override { calls << "setBackData " + htmlText; }
    std::shared_ptr<card> xCard() const override { return selectedCard; }
    void setXCard(std::shared_ptr<card> selected) override {
        calls << (selected ? "setXCard card" : "setXCard none");
        selectedCard = std::move(selected);
    }
    qint32 PreCardID() const override { return preCardId; }
    qint32 SelectedCardSetID() const override { return cardSetId; }
    QString getMultiSelectedItems() const override { return multiSelected; }
};

class MainWindowRun {
public:
    // cardSets < 0: no card database yet and no data folder chosen (a first start).
    explicit MainWindowRun(int cardSets = 3) {
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // The tips of a first start are tested on their own.
        platform::SaveSetting("Setting", "TakeTourAtStartup", "No");
        platform::SaveSetting("Setting", HelpFrm::DownloadNoticeText, "No");
        platform::Paths::SetAppFolder(m_program.path());
        BaseMod::AppFolder = m_program.path();
        StringMod::ConnectTovConfigDB();
        if (cardSets >= 0) {
            platform::SaveSetting("Settings", "CreateDefaultCardsets", "Yes"); // an empty schema
            BaseMod::SetDataPath(m_data.dataPath());
            platform::SaveSetting("Setting", "DataPath", m_data.dataPath());
            NewDBFunctionsMod::ConnectListsRS();
            for (int i = 1; i <= cardSets; ++i)
                NewDBFunctionsMod::CreateNewCardSet(QString("Set %1").arg(i));
            NewDBFunctionsMod::CloseListsRS();
        } else {
            BaseMod::SetDataPath(QString());
        }
    }
    ~MainWindowRun() {
        window.reset();
        NewDBFunctionsMod::CloseListsRS();
        StringMod::CloseLanguageDatabase();
        BaseMod::SetDataPath(QString());
        platform::Paths::SetAppFolder(QString());
        BaseMod::AppFolder.clear();
        BaseMod::RightToLeft = false;
        FormsModule::RecordingDialogOpen = false;
        FormsModule::MainWindow = nullptr;
        qputenv("HOME", m_oldHome);
    }
    MainWindowRun(const MainWindowRun&) = delete;
    MainWindowRun& operator=(const MainWindowRun&) = delete;

    // Makes the window with its stand-in screens and shows it maximised; the deferred start follows.
    IntroFrm* show() {
        window = std::make_unique<IntroFrm>();
        study = new FakeStudyScreen; // the window takes them as its children
        browser = new FakeBrowserScreen;
        window->setStudyScreen(study);
        window->setCardSetBrowserScreen(browser);
        window->showMaximized();
        return window.get();
    }
    // Shows the window and waits until its deferred start has ended and what it left for the idle time
    // after it has loaded.
    IntroFrm* start() {
        show();
        // Warming the pages after the list is the slow part of a sanitized start on a loaded machine.
        if (!QTest::qWaitFor([this] { return window->Started() && window->WarmedUp(); }, 180000)) {
            qWarning("the main window did not finish its start: started %d, warmed up %d", int(window->Started()),
                     int(window->WarmedUp()));
            return nullptr;
        }
        return window.get();
    }

    QString home() const { return m_home.path() + "/"; }
    QString programFolder() const { return m_program.path(); }
    QString dataPath() const { return m_data.dataPath(); }
    QString mediaFolder() const { return m_data.mediaFolder(); }

    testsupport::TempSettings settings;
    QPointer<FakeStudyScreen> study;
    QPointer<FakeBrowserScreen> browser;
    std::unique_ptr<IntroFrm> window;

private:
    QTemporaryDir m_home;
    testsupport::ProgramFolderCopy m_program;
    testsupport::TempDataFolder m_data;
    QByteArray m_oldHome;
};

// Closes the help page window when it opens; notes that it did.
inline ModalDriver::Step closeHelpPage(int* opened) {
    return [=](QWidget* w) {
        if (w->objectName() != "TakeTourFrm")
            return false;
        ++*opened;
        QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        return true;
    };
}
