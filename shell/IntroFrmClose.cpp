// The main window's keys, its close path and its unload, and its small handlers.

#include "browse/CardSetsList.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/HostedScreens.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "platform/Caught.h"
#include "platform/Settings.h"
#include "platform/WindowEndpoint.h"
#include "platform/gui/Keys.h"
#include "shell/CloseForm.h"
#include "shell/IntroFrm.h"
#include "shell/ProgramEnd.h"
#include "shell/ShellLog.h"
#include "shell/StartUpMod.h"
#include "shell/UpdateCheck.h"
#include "shell/WindowNavigation.h"
#include "store/CardDatabase.h"
#include "store/FormsModuleState.h"
#include "store/LanguageDatabase.h"
#include "store/MediaFolder.h"
#include "store/SessionMedia.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

using namespace platform::Keys;

namespace {

template <class F> void Try(F&& step) {
    try {
        step();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

// The program's top-level windows carrying one of these tags.
QList<QPointer<QWidget>> WindowsTagged(std::initializer_list<const char*> tags) {
    QList<QPointer<QWidget>> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (const char* tag : tags) {
            if (window->objectName() == QLatin1String(tag))
                found.append(window);
        }
    }
    return found;
}

} // namespace

void IntroFrm::installEndpoints() {
    m_windowEndpoint = new platform::WindowEndpoint(this);
    m_windowEndpoint->listen();
    m_windowEndpoint->setWindowProc([this](const platform::EndpointFrame& frame) {
        if (frame.kind != platform::EndpointFrame::Activate)
            return;
        FormsModule::BringForward(this);
    });
    StartUpMod::OldWindowProc = m_windowEndpoint->setWindowProc(StartUpMod::NewWindowProc);
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainHwnd"), m_windowEndpoint->name());

    // The command box's own endpoint: the updater sets its text.
    m_commandEndpoint = new platform::WindowEndpoint(this);
    m_commandEndpoint->listen();
    m_commandEndpoint->setWindowProc([this](const platform::EndpointFrame& frame) {
        if (frame.kind == platform::EndpointFrame::SetText)
            ReceiveCommandTxt->setText(frame.text);
    });

    m_keys = new KeyDownRecord(this);
    m_keys->KeyUp = [this](int keyCode, int shift) { return Form_KeyUp(keyCode, shift); };
    qApp->installEventFilter(this);
}

QString IntroFrm::WindowEndpointName() const {
    return m_windowEndpoint ? m_windowEndpoint->name() : QStringLiteral("-1");
}

QString IntroFrm::CommandEndpointName() const {
    return m_commandEndpoint ? m_commandEndpoint->name() : QStringLiteral("-1");
}

bool IntroFrm::eventFilter(QObject* watched, QEvent* event) {
    // A key that went down while the window was not free does nothing at its release.
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            m_keyDownWhileBusy = !isFree();
    }
    return QMainWindow::eventFilter(watched, event);
}

bool IntroFrm::Form_KeyUp(int keyCode, int) {
    if (!isFree() || m_keyDownWhileBusy)
        return false;
    const int last = m_keys->LastKeyCode;
    // Enter and Esc act only when their own key-down reached this window, and no key acts with a modifier.
    if (m_keys->LastShift != 0 || (keyCode == VK_RETURN && last != VK_RETURN) ||
        (keyCode == VK_ESCAPE && last != VK_ESCAPE))
        return false;
    try {
        if (last == VK_F1) {
            if (Mode == 5 && m_study)
                m_study->HelpCMD_Click();
            else if (Mode != 5)
                ShowHelpPage();
        } else if ((keyCode == VK_SPACE || keyCode == VK_RETURN) && Mode == 1) {
            // The overview never offers both at once.
            if (NormalStudyCMD->isEnabled() && NormalStudyCMD->isVisible())
                emit NormalStudyCMD->Click();
            if (ContinueStudyCMD->isEnabled() && ContinueStudyCMD->isVisible())
                emit ContinueStudyCMD->Click();
        } else if (keyCode == VK_BACK && (Mode == 1 || Mode == 3)) {
            emit BackCMD->Click();
        } else if (keyCode == VK_ESCAPE) {
            CloseByUser();
        }
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
    return false;
}

void IntroFrm::CloseByUser() {
    m_closeByUser = true;
    const auto reset = qScopeGuard([this] { m_closeByUser = false; });
    close();
}

void IntroFrm::closeByProgram() {
    m_closeByUser = false;
    close();
}

void IntroFrm::closeEvent(QCloseEvent* event) {
    if (m_unloaded) {
        event->accept();
        return;
    }
    const bool byUser = GraphicsModule::IsCloseByUser(event, m_closeByUser);
    if (!Form_QueryUnload(byUser)) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

bool IntroFrm::Form_QueryUnload(bool byUser) {
    // Playing media stop on every request, also one that is then refused.
    Try([] { ControlHooks::CloseAllMedia(); });
    try {
        if (byUser && (Mode == 4 || Mode == 5)) {
            // From the browser or the study screen the user goes back to the list instead.
            for (const auto& fly : WindowsTagged({"FlyFrm"}))
                Try([&] { fly->close(); });
            if (FormsModule::RecordingDialogOpen) {
                if (FormsModule::RecordingDialog) {
                    FormsModule::RecordingDialog->raise();
                    FormsModule::RecordingDialog->activateWindow();
                }
                return false;
            }
            FormsModule::ValidateDisplayedCardFronts();
            if (!FormsModule::CreateCardFrmsCanClose()) {
                FormsModule::ShowToolTip(this, notificationLBL,
                                         StringMod::Translate(QStringLiteral("Close all opened cards")), 1000, true,
                                         true);
                return false;
            }
            for (const auto& cardWindow : WindowsTagged({"CreateCardFrm", "DisplayCardFrm"}))
                Try([&] { cardWindow->close(); });
            // A card the store refused stays on the screen with its notice; nothing is lost by staying.
            if (Mode == 5 && m_study && !m_study->saveThisCard())
                return false;
            FormsModule::BackToIntrofrm(-1);
            return false;
        }

        Timer1.stop();
        HelpFrm::instance()->cancelshow();
        if (m_loadsUnderWay > 0) {
            m_closeAfterLoad = byUser ? 1 : 2;
            return false;
        }
        if (DecksList->WaitingState || m_busy)
            return false;
        // A package run or a card move still works in a modal window of ours and goes only once it has
        // stopped; deleting this window under its loop would delete it too.
        if (!WindowsTagged({"ImportExportFrm", "MoveToCopyToFrm"}).isEmpty())
            return false;
        setEnabled(false);
        if (byUser) {
            // The program ending while the question is open (logout, a termination signal) closes all the same.
            if (!CloseForm::Ask(this, DecksList->GetOneUnfinishedSetName()) && !GraphicsModule::ProgramIsEnding()) {
                setEnabled(true);
                return false;
            }
        }
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
        // A failing step never keeps the program from closing.
    }
    // The card on the study screen is kept however the program closes.
    if (Mode == 5 && m_study)
        Try([this] { m_study->saveThisCard(); });
    Try([] { FileHandlingMod::CleanUpSessionMedia(); });
    Try([] { StringMod::CloseLanguageDatabase(); });
    Try([] { NewDBFunctionsMod::CloseListsRS(); });
    ImportByDragTimer.stop();
    return true;
}

void IntroFrm::Form_Unload() {
    m_unloaded = true;
    Try([this] {
        if (m_windowEndpoint) {
            m_windowEndpoint->setWindowProc(StartUpMod::OldWindowProc);
            m_windowEndpoint->close();
        }
        if (m_commandEndpoint)
            m_commandEndpoint->close();
    });
    // No later process may address this run's windows.
    Try([] { platform::SaveSetting(QStringLiteral("HWNDS"), QStringLiteral("CCIT"), QStringLiteral("-1")); });
    Try([] { platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainHwnd"), QStringLiteral("-1")); });
    Try([] { FileHandlingMod::ResetSessionTables(); });
    Try([] { GraphicsModule::ServerResponse = ServerResponseObj(); });
    Try([this] {
        if (FormsModule::MainWindow == this)
            FormsModule::MainWindow = nullptr;
    });
    qApp->removeEventFilter(this);
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            windows.append(window);
    }
    for (const auto& window : windows)
        Try([&] {
            if (window)
                window->close();
        });
}

void IntroFrm::NewCMD1_Click() {
    // Only a web address is opened; any other stored text opens nothing.
    FormsModule::OpenLinkInDefaultBrowser(this, FormsModule::CurrentCardSet.Link);
}

void IntroFrm::CLOSETOAPPLYUPDATESTimer_Timer() {
    CLOSETOAPPLYUPDATESTimer.stop();
    QMessageBox::information(this, QStringLiteral("Mnemora"),
                             StringMod::Translate(QStringLiteral(
                                 "Please, close the program then reopen it again for updates to take place.")));
}
