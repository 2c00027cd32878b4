// The form helpers every window uses: the display-language pass, the key-down record and the shortcut
// keys, the media pause, the confirmation popup, safe links, the window helpers and the fly-out bar.

#include "controls/ControlHooks.h"
#include "controls/CreateCardWindow.h"
#include "controls/FlyFrm.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "controls/KeyDownRecord.h"
#include "controls/MediaPause.h"
#include "controls/NewCMD.h"
#include "controls/Picture.h"
#include "controls/SelectedTextSource.h"
#include "controls/WebAddressOpener.h"
#include "controls/cmd.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "tests/controls/ModalDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A dialog whose Enter and Esc act at their release, wired as the program's dialogs are.
class ReleaseKeysDialog : public QDialog {
public:
    // The focusable child the tests send keys to. ran lists which actions fired, in order.
    QLineEdit* edit = new QLineEdit(this);
    QStringList ran;
    ReleaseKeysDialog() {
        // The record watches key events under this dialog. Its KeyUp hands the released key to
        // enterOrEscape, which runs the first callback for Enter and the second for Esc, and KeyUp
        // returns that answer.
        auto* keys = new KeyDownRecord(this);
        keys->KeyUp = [this, keys](int keyCode, int shift) {
            return keys->enterOrEscape(
                keyCode, shift, [this] { ran << "Enter"; }, [this] { ran << "Esc"; });
        };
    }

protected:
    // Presses claimed by HoldEnterEscapePress never reach QDialog, so the dialog neither accepts
    // nor rejects at the press. Every other key keeps QDialog's handling.
    void keyPressEvent(QKeyEvent* event) override {
        if (!KeyDownRecord::HoldEnterEscapePress(event))
            QDialog::keyPressEvent(event);
    }
};

// Every control kind of the language pass on one window, with what a designer would set.
struct TranslateFixture {
    QWidget window;
    QCheckBox* check;
    QRadioButton* option;
    QLabel* leftLabel;
    QLabel* centredLabel;
    QLabel* rightLabel;
    QGroupBox* frame;
    QLabel* labelInFrame;
    cmd* button;
    NewCMD* newButton;
    cmd* selectList;
    HtmlTextBox* textBox;
    QWidget* ownControl; // a control of its own, with a label inside it
    QLabel* labelInsideControl;

    // The window's object name and title identify it as a form, and the title must survive every
    // pass unchanged.
    TranslateFixture() {
        window.setObjectName(QStringLiteral("SettingsFrm"));
        window.setWindowTitle(QStringLiteral("Settings"));
        check = new QCheckBox(QStringLiteral("Check answers"), &window);
        option = new QRadioButton(QStringLiteral("Option"), &window);
        leftLabel = new QLabel(QStringLiteral("Left"), &window);
        centredLabel = new QLabel(QStringLiteral("Centred"), &window);
        centredLabel->setAlignment(Qt::AlignCenter);
        rightLabel = new QLabel(QStringLiteral("Right"), &window);
        rightLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
        frame = new QGroupBox(QStringLiteral("Fonts"), &window);
        labelInFrame = new QLabel(QStringLiteral("Size"), frame);
        button = new cmd(&window);
        button->setCaption(QStringLiteral("Ok"));
        newButton = new NewCMD(&window);
        newButton->setCaption(QStringLiteral("Cancel"));
        // Starts at 2, so the left-to-right pass must actively set it back to 0 rather than leave
        // it.
        newButton->setPictureAlign(2);
        selectList = new cmd(&window);
        // This object name is what keeps the card-set chooser out of the pass: its caption and
        // picture placement stay in every language.
        selectList->setObjectName(QStringLiteral("SelectListCMD"));
        selectList->setCaption(QStringLiteral("My set"));
        textBox = new HtmlTextBox(&window);
        // The pass must leave this control's direction unset and the label inside it untouched.
        ownControl = new QLineEdit(&window);
        labelInsideControl = new QLabel(QStringLiteral("inside"), ownControl);
    }

    // What the pass may change, control by control.
    QStringList look() const {
        QStringList out;
        // Reports "-" unless a direction was set explicitly. This tells an inherited direction
        // apart from one the pass set, which is how the left-to-right languages are seen to write
        // "ltr".
        auto dir = [](const QWidget* w) {
            return w->testAttribute(Qt::WA_SetLayoutDirection)
                       ? (w->layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"))
                       : QStringLiteral("-");
        };
        // Centre is tested first because AlignCenter includes AlignHCenter. Anything with neither
        // horizontal centre nor right counts as left.
        auto align = [](const QLabel* l) {
            const Qt::Alignment a = l->alignment();
            return a & Qt::AlignHCenter ? QStringLiteral("centre")
                   : a & Qt::AlignRight ? QStringLiteral("right")
                                        : QStringLiteral("left");
        };
        out << "check " + dir(check) << "option " + dir(option);
        for (const QLabel* l : {leftLabel, centredLabel, rightLabel, labelInFrame})
            out << l->text() + " " + align(l) + " " + dir(l);
        // Picture alignment is read as a number: the passes below expect 2 for right-to-left and 0
        // for left-to-right.
        out << "button " + QString::number(button->PictureAlign())
            << "newButton " + QString::number(newButton->PictureAlign())
            << "selectList " + QString::number(selectList->PictureAlign()) + " " + selectList->Caption();
        out << "textBox " + dir(textBox) << "ownControl " + dir(ownControl)
            << "inside " + align(labelInsideControl) + " " + dir(labelInsideControl);
        return out;
    }
};

// A control offering its selection, as the editors, viewers and screens do.
class SelectionControl : public QWidget, public SelectedTextSource {
public:
    // Reports a given type name and selection through SelectedTextSource. The focus sits on the
    // inner line edit, so the hot-key code has to reach this control from its focused child.
    SelectionControl(const QString& typeName, const QString& selection, QWidget* parent)
        : QWidget(parent), m_type(typeName), m_selection(selection) {
        inner = new QLineEdit(this); // the focus sits inside the control, as in a browser page
    }
    QString ControlTypeName() const override { return m_type; }
    QString SelectedText() override { return m_selection; }
    QLineEdit* inner;

private:
    QString m_type;
    QString m_selection;
};

// The three quick commands as the shell would run them, recorded.
struct QuickCommandsSpy {
    QStringList calls;
    // Replaces the three global command handlers with recorders; the search handler answers false.
    QuickCommandsSpy() {
        auto& h = ControlHooks::handlers();
        h.HotKeyCtlF = [this](const QString& word) {
            calls << "search:" + word;
            return false;
        };
        h.OpenLanguageToolsFrm = [this](const QString& text) { calls << "tools:" + text; };
        h.OpenCreateCardFrm = [this](const QString& front, const QString& back, qint32 set) {
            // Records "create:front|back|set". The hot-key rows expect an empty back and set -1.
            calls << QStringLiteral("create:%1|%2|%3").arg(front, back).arg(set);
        };
    }
    // Clears the handlers to null rather than restoring any earlier ones, so one test's spy cannot
    // reach the next.
    ~QuickCommandsSpy() {
        auto& h = ControlHooks::handlers();
        h.HotKeyCtlF = nullptr;
        h.OpenLanguageToolsFrm = nullptr;
        h.OpenCreateCardFrm = nullptr;
    }
};

// The active player as the media hooks report it.
struct FakePlayer {
    QString kind = QStringLiteral("audio");
    bool playing = false;
    int toggles = 0;
    // Answers the media hooks from its fields: a test sets kind and playing, then reads back
    // playing and toggles. An empty kind reports no active player.
    FakePlayer() {
        auto& h = ControlHooks::handlers();
        h.ActivePlayerKind = [this] { return kind; };
        h.IsActivePlayerPlaying = [this] { return playing; };
        // Each toggle flips playing, as a play/pause button does.
        h.TogglePlayPause = [this] {
            ++toggles;
            playing = !playing;
        };
    }
    ~FakePlayer() {
        auto& h = ControlHooks::handlers();
        h.ActivePlayerKind = nullptr;
        h.IsActivePlayerPlaying = nullptr;
        h.TogglePlayPause = nullptr;
    }
};

class FakeCreateCardFrm : public QWidget, public CreateCardWindow {
public:
    // Shows itself at once under the object name CreateCardFrm. It reports no user input and the
    // front it was given, for FocusCreateCardFrmByFront to match against.
    explicit FakeCreateCardFrm(const QString& front) : m_front(front) {
        setObjectName(QStringLiteral("CreateCardFrm"));
        setWindowTitle(front);
        resize(200, 100);
        show();
    }
    bool UserInputsExists() override { return false; }
    QString PreSearchedCardFront() const override { return m_front; }

private:
    QString m_front;
};

} // namespace

class tst_FormHelpers : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function. It restores English, left-to-right and no main window, since
    // TranslateForm and the other helpers read these globals.
    void cleanup();

    void englishChangesNothing_data();
    void englishChangesNothing();
    void arabicSetsRightToLeft();
    void otherLanguagesSetLeftToRightExplicitly_data();
    void otherLanguagesSetLeftToRightExplicitly();

    void keyRecordTakesKeysOfItsScopeOnly();
    void keyTakenByAnInnerScopeEndsForTheWindow();
    void keyRecordIgnoresAutoRepeat();
    void dialogEnterAndEscAtTheirRelease_data();
    void dialogEnterAndEscAtTheirRelease();
    void hotKeys_data();
    void hotKeys();
    void hotKeysThroughTheKeyRecord();
    void keyDownState();

    void mediaPause_data();
    void mediaPause();

    void confirmPopup();
    void links_data();
    void links();
    void withoutABrowserTheAddressShows_data();
    void withoutABrowserTheAddressShows();
    void pointInWindowCountsTheEdges_data();
    void pointInWindowCountsTheEdges();
    void loadedWindowsByTagAndHandle();
    void focusCreateCardWindowByFront();
    void rateButtonPictures();
    void centerForm();

    void flyOutTakesNoFocus();
    void flyOutClosesBeforeItsCommand();

private:
    // Runs OpenLinkInDefaultBrowser with PATH holding only a folder with this opener script ("" for
    // none).
    void openWith(const QByteArray& opener, const QString& target, QWidget* form, QTemporaryDir& folder);
};

void tst_FormHelpers::cleanup() {
    GraphicsModule::DisplayLanguage = QStringLiteral("English");
    BaseMod::RightToLeft = false;
    FormsModule::MainWindow = nullptr;
}

// English in any letter case skips the pass, even with the RightToLeft flag set.
void tst_FormHelpers::englishChangesNothing_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("English") << "English" << false;
    QTest::newRow("lower case") << "english" << false;
    QTest::newRow("upper case, even with the flag set") << "ENGLISH" << true;
}

// look() before and after must match: English leaves every control as it was designed.
void tst_FormHelpers::englishChangesNothing() {
    QFETCH(QString, language);
    QFETCH(bool, rightToLeft);
    TranslateFixture f;
    const QStringList before = f.look();
    GraphicsModule::DisplayLanguage = language;
    BaseMod::RightToLeft = rightToLeft;
    FormsModule::TranslateForm(&f.window);
    QCOMPARE(f.look(), before);
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Settings"));
}

void tst_FormHelpers::arabicSetsRightToLeft() {
    TranslateFixture f;
    GraphicsModule::DisplayLanguage = QStringLiteral("Arabic");
    BaseMod::RightToLeft = true;
    FormsModule::TranslateForm(&f.window);
    // Every label is aligned right and right-to-left except the centred one. Both buttons get
    // picture alignment 2, and the chooser and the controls with their own inside are left alone.
    const QStringList expected = {
        "check rtl",           "option rtl",     "Left right rtl", "Centred centre rtl",
        "Right right rtl",     "Size right rtl", "button 2",       "newButton 2",
        "selectList 0 My set", // the card-set chooser keeps its caption and placement
        "textBox -",           "ownControl -",
        "inside left -", // the inside of a control is its own business
    };
    QCOMPARE(f.look(), expected);
    // Right aligned on the screen, not turned round once more by the right-to-left direction.
    QVERIFY(f.leftLabel->alignment() & Qt::AlignAbsolute);
    QCOMPARE(f.centredLabel->alignment(), Qt::AlignCenter);
    // Only the horizontal part changes: the right label's top alignment is kept.
    QCOMPARE(f.rightLabel->alignment() & Qt::AlignVertical_Mask, Qt::AlignTop);
    // The pass sets direction and alignment only; captions such as the frame title stay.
    QCOMPARE(f.frame->title(), QStringLiteral("Fonts"));
}

// With RightToLeft false, every language other than English gets the explicit left-to-right pass:
// an empty name and lower-case arabic included.
void tst_FormHelpers::otherLanguagesSetLeftToRightExplicitly_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("French") << "French";
    QTest::newRow("empty") << "";
    QTest::newRow("arabic in lower case is no exception here") << "arabic";
}

void tst_FormHelpers::otherLanguagesSetLeftToRightExplicitly() {
    QFETCH(QString, language);
    TranslateFixture f;
    GraphicsModule::DisplayLanguage = language;
    BaseMod::RightToLeft = false;
    FormsModule::TranslateForm(&f.window);
    const QStringList expected = {
        "check ltr",      "option ltr",   "Left left ltr", "Centred centre ltr",
        "Right left ltr", // designed right, set left
        "Size left ltr",  "button 0",     "newButton 0",   "selectList 0 My set",
        "textBox -",      "ownControl -", "inside left -",
    };
    // Every direction reads "ltr" and every picture alignment 0. The right-aligned label is turned
    // to the left.
    QCOMPARE(f.look(), expected);
}

void tst_FormHelpers::keyRecordTakesKeysOfItsScopeOnly() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    KeyDownRecord record(&window);
    QList<QList<int>> ups;
    record.KeyUp = [&](int keyCode, int shift) {
        // Each release logs the key and shift passed in, together with the record's fields at that
        // moment. This shows the fields still hold the press while KeyUp runs.
        ups.append({keyCode, shift, record.LastKeyCode, record.LastShift});
        return false;
    };
    QWidget other;
    auto* otherEdit = new QLineEdit(&other);

    // A key of a control inside the window: recorded with its modifiers, reset after the release.
    QTest::keyPress(edit, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // 70 is Qt::Key_F. Shift values add Shift 1, Ctrl 2 and Alt 4, so Ctrl+Shift gives 3.
    QCOMPARE(record.LastKeyCode, 70);
    QCOMPARE(record.LastShift, 3);
    QTest::keyRelease(edit, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ups, (QList<QList<int>>{{70, 3, 70, 3}}));
    // After KeyUp both fields return to -1, the value for nothing recorded.
    QCOMPARE(record.LastKeyCode, -1);
    QCOMPARE(record.LastShift, -1);

    // Esc that went down in another window and came up here: nothing recorded, nothing run.
    QTest::keyPress(otherEdit, Qt::Key_Escape);
    QCOMPARE(record.LastKeyCode, -1);
    // A release with no recorded press of that key reaches no KeyUp.
    QTest::keyRelease(edit, Qt::Key_Escape);
    QCOMPARE(ups.size(), 1);

    // Esc alone here acts; with a modifier at either end it does not.
    QTest::keyPress(edit, Qt::Key_Escape);
    // releasedAlone(key, shift) holds only for the recorded key with no modifier at either end.
    // Here 27 is Esc, 13 Enter, and shift 2 is Ctrl.
    QVERIFY(record.releasedAlone(27, 0));
    QVERIFY(!record.releasedAlone(27, 2));
    QVERIFY(!record.releasedAlone(13, 0));
    // A fresh press with Alt replaces the record, so the check fails even with no modifier at the
    // release.
    QTest::keyPress(edit, Qt::Key_Escape, Qt::AltModifier);
    QVERIFY(!record.releasedAlone(27, 0));
}

void tst_FormHelpers::keyTakenByAnInnerScopeEndsForTheWindow() {
    QWidget window;
    auto* screen = new QWidget(&window);
    auto* edit = new QLineEdit(screen);
    KeyDownRecord outer(&window);
    KeyDownRecord inner(screen);
    QStringList acted;
    // Both records see keys typed in the edit. The inner one runs first, and its true answer stops
    // the key from reaching the outer one.
    outer.KeyUp = [&](int keyCode, int) {
        acted << QString("window %1").arg(keyCode);
        return false;
    };
    inner.KeyUp = [&](int keyCode, int) {
        acted << QString("screen %1").arg(keyCode);
        return keyCode == 27; // the screen takes Esc, not Enter
    };
    QTest::keyPress(edit, Qt::Key_Return);
    QTest::keyRelease(edit, Qt::Key_Return);
    // The screen does not take Enter, so the window's record gets it next.
    QCOMPARE(acted, (QStringList{"screen 13", "window 13"}));
    acted.clear();
    QTest::keyPress(edit, Qt::Key_Escape);
    QTest::keyRelease(edit, Qt::Key_Escape);
    QCOMPARE(acted, QStringList{"screen 27"});
    // An Esc taken by the screen is cleared from the window's record too, so a later stray release
    // finds nothing.
    QCOMPARE(outer.LastKeyCode, -1);
    // An Esc that went down in another window and comes up here finds nothing in either record.
    QTest::keyRelease(&window, Qt::Key_Escape);
    QCOMPARE(acted, QStringList{"screen 27"});
}

void tst_FormHelpers::dialogEnterAndEscAtTheirRelease_data() {
    QTest::addColumn<QStringList>("keys"); // "down <key>" or "up <key>"
    QTest::addColumn<QStringList>("ran");
    QTest::newRow("Enter") << QStringList{"down Return", "up Return"} << QStringList{"Enter"};
    QTest::newRow("keypad Enter") << QStringList{"down Enter", "up Enter"} << QStringList{"Enter"};
    QTest::newRow("Esc") << QStringList{"down Esc", "up Esc"} << QStringList{"Esc"};
    QTest::newRow("Esc pressed elsewhere") << QStringList{"up Esc"} << QStringList{};
    QTest::newRow("Enter after Esc went down") << QStringList{"down Esc", "up Return"} << QStringList{};
    // A modifier at the press or at the release cancels the action.
    QTest::newRow("Shift at the press") << QStringList{"down Shift+Return", "up Return"} << QStringList{};
    QTest::newRow("Ctrl at the release") << QStringList{"down Esc", "up Ctrl+Esc"} << QStringList{};
    // A key other than Enter or Esc runs nothing.
    QTest::newRow("another key") << QStringList{"down Space", "up Space"} << QStringList{};
}

void tst_FormHelpers::dialogEnterAndEscAtTheirRelease() {
    QFETCH(QStringList, keys);
    QFETCH(QStringList, ran);
    ReleaseKeysDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const QString& step : keys) {
        // The text after the space is parsed as a key sequence, so "Shift+Return" yields the key
        // and its modifiers in one step.
        const QKeyCombination key = QKeySequence::fromString(step.section(' ', 1))[0];
        if (step.startsWith(QLatin1String("down")))
            QTest::keyPress(dialog.edit, key.key(), key.keyboardModifiers());
        else
            QTest::keyRelease(dialog.edit, key.key(), key.keyboardModifiers());
    }
    // A modifier pressed with a key is still down: it goes up, as the user's would.
    for (Qt::Key modifier : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
        QTest::keyRelease(dialog.edit, modifier);
    QCOMPARE(dialog.ran, ran);
    // The press never reached the dialog's own Esc.
    QVERIFY(dialog.isVisible());
}

void tst_FormHelpers::keyRecordIgnoresAutoRepeat() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    KeyDownRecord record(&window);
    int ups = 0;
    record.KeyUp = [&](int, int) {
        ++ups;
        return false;
    };
    QTest::keyPress(edit, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(edit, Qt::Key_T, Qt::ControlModifier);
    // The held T repeats (release and press pairs marked as repeats).
    for (int i = 0; i < 3; ++i) {
        // The last argument marks these events as auto-repeated. The record must fire no KeyUp for
        // the repeated releases and keep the first press recorded.
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_T, Qt::ControlModifier, QString(), true);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier, QString(), true);
        QApplication::sendEvent(edit, &up);
        QApplication::sendEvent(edit, &down);
    }
    QCOMPARE(ups, 0);
    // 84 is Qt::Key_T, still the recorded key after the repeats.
    QCOMPARE(record.LastKeyCode, 84);
    QTest::keyRelease(edit, Qt::Key_T, Qt::ControlModifier);
    // Only the real release of T reaches KeyUp.
    QCOMPARE(ups, 1);
    // The Ctrl that comes up last finds nothing recorded.
    QTest::keyRelease(edit, Qt::Key_Control);
    QCOMPARE(ups, 1);
}

void tst_FormHelpers::hotKeys_data() {
    QTest::addColumn<QString>("control"); // type name of the focused control; "" none of the eight
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("call"); // "" when nothing runs

    // The type names of the controls whose selection the hot keys use. The first six search their
    // own selection at Ctrl+F.
    const QStringList eight = {"HtmlTextBox",   "NewEditor",         "PlainTextBox",    "SubtilesPreviewCtl",
                               "SubtiltlesCtl", "BrowseCardBackCtl", "StudyCardSetCtl", "CardSetBrowserCtl"};
    const QStringList ownCtrlF = eight.mid(0, 6);
    for (const QString& kind : eight) {
        // With Ctrl (shift 2), T opens the tools with the trimmed selection. G creates a card with
        // it as front, an empty back and set -1.
        QTest::addRow("Ctrl+T %s", qPrintable(kind)) << kind << 84 << 2 << "tools:hello world";
        QTest::addRow("Ctrl+G %s", qPrintable(kind)) << kind << 71 << 2 << "create:hello world||-1";
        // The six that search their own selection keep Ctrl+F; the screens open an empty search.
        QTest::addRow("Ctrl+F %s", qPrintable(kind)) << kind << 70 << 2 << (ownCtrlF.contains(kind) ? "" : "search:");
    }
    // Without a known control the commands still run, but with empty text.
    QTest::newRow("Ctrl+T other control") << "" << 84 << 2 << "tools:";
    QTest::newRow("Ctrl+G other control") << "" << 71 << 2 << "create:||-1";
    QTest::newRow("Ctrl+F other control") << "" << 70 << 2 << "search:";
    // An extra modifier, a missing Ctrl, another key, or a field at -1 runs nothing.
    QTest::newRow("Ctrl+Shift+F") << "StudyCardSetCtl" << 70 << 3 << "";
    QTest::newRow("Ctrl+Alt+T") << "StudyCardSetCtl" << 84 << 6 << "";
    QTest::newRow("Alt+G") << "StudyCardSetCtl" << 71 << 4 << "";
    QTest::newRow("G alone") << "StudyCardSetCtl" << 71 << 0 << "";
    QTest::newRow("Ctrl+H") << "StudyCardSetCtl" << 72 << 2 << "";
    QTest::newRow("nothing recorded") << "StudyCardSetCtl" << -1 << 2 << "";
    QTest::newRow("no shift recorded") << "StudyCardSetCtl" << 84 << -1 << "";
}

void tst_FormHelpers::hotKeys() {
    QFETCH(QString, control);
    QFETCH(int, keyCode);
    QFETCH(int, shift);
    QFETCH(QString, call);
    QuickCommandsSpy spy;
    QWidget window;
    window.resize(300, 100);
    QLineEdit* focus = new QLineEdit(&window);
    // The selection has blanks at both ends, and the expected text shows they are trimmed.
    if (!control.isEmpty())
        focus = (new SelectionControl(control, QStringLiteral("  hello world  "), &window))->inner;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    focus->setFocus();
    // QTRY waits for the focus, which may arrive only after the window becomes active.
    QTRY_COMPARE(QApplication::focusWidget(), focus);

    int code = keyCode;
    int state = shift;
    // Key code and state are passed by reference. A key that ran a command is used up by setting
    // both to -1.
    FormsModule::ProcessHotKeysAtKeyUp(code, state);
    QCOMPARE(spy.calls, call.isEmpty() ? QStringList() : QStringList{call});
    // A key that ran a command is used up; any other leaves the record as it was.
    QCOMPARE(code, call.isEmpty() ? keyCode : -1);
    QCOMPARE(state, call.isEmpty() ? shift : -1);
}

void tst_FormHelpers::hotKeysThroughTheKeyRecord() {
    QuickCommandsSpy spy;
    QWidget window;
    auto* box = new HtmlTextBox(&window);
    box->resize(200, 30);
    box->loadControls();
    box->setText(QStringLiteral(" a word "));
    KeyDownRecord record(&window);
    // Hands the record's own fields to ProcessHotKeysAtKeyUp and reports the key taken when they
    // come back as -1.
    record.KeyUp = [&](int, int) {
        FormsModule::ProcessHotKeysAtKeyUp(record.LastKeyCode, record.LastShift);
        return record.LastKeyCode == -1;
    };
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // SetFocus2 and input() reach the editing widget inside the text box, where the keys must land
    // for the selection to be found.
    box->SetFocus2();
    box->selectAll();
    QTRY_VERIFY(box->input()->hasFocus());

    QTest::keyClick(box->input(), Qt::Key_T, Qt::ControlModifier);
    // The box's text " a word " arrives trimmed.
    QCOMPARE(spy.calls, QStringList{"tools:a word"});
    // The text box searches its own selection at Ctrl+F: nothing here.
    QTest::keyClick(box->input(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(spy.calls, QStringList{"tools:a word"});
}

void tst_FormHelpers::keyDownState() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    // IsKeyDown takes key codes: 16 here pairs with Qt::Key_Shift and 65 with Qt::Key_A.
    QVERIFY(!FormsModule::IsKeyDown(16));
    QTest::keyPress(edit, Qt::Key_Shift);
    QVERIFY(FormsModule::IsKeyDown(16));
    // (QTest would press and release Shift once more with a modifier argument.)
    QTest::keyPress(edit, Qt::Key_A);
    QVERIFY(FormsModule::IsKeyDown(65));
    QTest::keyRelease(edit, Qt::Key_A);
    QVERIFY(!FormsModule::IsKeyDown(65));
    // Releasing A leaves Shift down: each key is tracked on its own.
    QVERIFY(FormsModule::IsKeyDown(16));
    QTest::keyRelease(edit, Qt::Key_Shift);
    QVERIFY(!FormsModule::IsKeyDown(16));
}

void tst_FormHelpers::mediaPause_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("meanwhile"); // what happens while the window is open
    QTest::addColumn<bool>("pausedDuring");
    QTest::addColumn<bool>("playingAfter");
    QTest::newRow("playing audio pauses and plays again") << "audio" << true << "" << true << true;
    QTest::newRow("playing video too") << "video" << true << "" << true << true;
    QTest::newRow("paused media stays paused") << "audio" << false << "" << false << false;
    QTest::newRow("no active player") << "" << true << "" << false << true;
    // While the window is open the player may be restarted or closed. A restarted player is not
    // toggled off, and a closed one is left alone, so playing stays false in the close row.
    QTest::newRow("started again meanwhile: not toggled off") << "audio" << true << "play" << true << true;
    QTest::newRow("player gone meanwhile: left alone") << "audio" << true << "close" << true << false;
}

void tst_FormHelpers::mediaPause() {
    QFETCH(QString, kind);
    QFETCH(bool, playing);
    QFETCH(QString, meanwhile);
    QFETCH(bool, pausedDuring);
    QFETCH(bool, playingAfter);
    FakePlayer player;
    player.kind = kind;
    player.playing = playing;
    {
        // Built, it pauses a playing player. Going out of scope, it plays the player again unless
        // it is playing already or gone. paused() tells whether it paused.
        MediaPause pause;
        QCOMPARE(pause.paused(), pausedDuring);
        if (pausedDuring)
            QVERIFY(!player.playing);
        if (meanwhile == QLatin1String("play"))
            player.playing = true;
        if (meanwhile == QLatin1String("close"))
            player.kind.clear();
    }
    QCOMPARE(player.playing, playingAfter);

    // The language tools' pause alone: it stays paused.
    player.kind = QStringLiteral("audio");
    player.playing = true;
    // PauseActiveMedia pauses with no matching resume and answers true when it paused.
    QVERIFY(MediaPause::PauseActiveMedia());
    QVERIFY(!player.playing);
}

void tst_FormHelpers::confirmPopup() {
    QWidget window;
    window.resize(300, 200);
    auto* button = new cmd(&window);
    button->setGeometry(40, 50, 100, 30);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QPoint shownAt;
    QStringList items;
    // The empty answer leaves the popup unchosen. The helper also captures where the menu opened
    // and which items it held.
    answerNextPopup(QString(), &shownAt, &items);
    QVERIFY(!FormsModule::ConfirmPopup(button)); // dismissed with Esc
    QCOMPARE(items, QStringList{"Are you sure?"});
    // The popup opens at the button's bottom-left corner.
    QCOMPARE(shownAt, button->mapToGlobal(QPoint(0, button->height())));

    answerNextPopup(QStringLiteral("Are you sure?"));
    QVERIFY(FormsModule::ConfirmPopup(button));
}

void tst_FormHelpers::links_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened"); // "" when nothing may open
    QTest::newRow("http") << "http://example.com/help"
                          << "http://example.com/help";
    QTest::newRow("https") << "https://example.com/sets?id=3"
                           << "https://example.com/sets?id=3";
    // Only http and https addresses with a host may open. Scheme and host come out in lower case,
    // and surrounding blanks are trimmed.
    QTest::newRow("scheme in capitals") << "HTTPS://Example.com/"
                                        << "https://example.com/";
    QTest::newRow("blanks around") << "  https://example.com/  "
                                   << "https://example.com/";
    // Every other scheme, relative text, a local path, an address without a host, plain words and
    // empty text open nothing.
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("mail") << "mailto:someone@example.com"
                          << "";
    QTest::newRow("ftp") << "ftp://example.com/set.mnemora"
                         << "";
    QTest::newRow("data") << "data:text/html,<b>x</b>"
                          << "";
    QTest::newRow("relative text") << "example.com/help"
                                   << "";
    QTest::newRow("local path") << "/home/user/set.mnemora"
                                << "";
    QTest::newRow("no host") << "http:///etc/passwd"
                             << "";
    QTest::newRow("not an address at all") << "Download the set from our page"
                                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

namespace {

// The message that shows an address no browser could open.
QMessageBox* addressMessage() {
    // Finds the message by its object name among the top-level windows; null when none is open.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("AddressToOpen"))
            return qobject_cast<QMessageBox*>(window);
    }
    return nullptr;
}

} // namespace

void tst_FormHelpers::openWith(const QByteArray& opener, const QString& target, QWidget* form, QTemporaryDir& folder) {
    if (!opener.isEmpty()) {
        // The script is named xdg-open so that, with PATH holding only this folder, it is the
        // opener found. Its body is the given shell text.
        QFile script(folder.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        QVERIFY(script.write("#!/bin/sh\n" + opener) > 0);
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    // PATH is narrowed to the temporary folder so no other opener on the machine can run, and it
    // is restored after the call.
    qputenv("PATH", QFile::encodeName(folder.path()));
    WebAddressOpener::Install();
    FormsModule::OpenLinkInDefaultBrowser(form, target);
    WebAddressOpener::Uninstall();
    qputenv("PATH", path);
}

void tst_FormHelpers::links() {
    QFETCH(QString, target);
    QFETCH(QString, opened);
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("opened.txt"));
    // The script appends its first argument to the log, one address per line.
    const QByteArray opener = "printf '%s\\n' \"$1\" >> '" + log.toUtf8() + "'\n";
    openWith(opener, target, nullptr, folder);
    // A last address that opens, so that the log is complete once it holds that one.
    const QString last = QStringLiteral("https://example.com/last");
    openWith(opener, last, nullptr, folder);
    const auto logged = [&] {
        QFile file(log);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Sorted, because the two opener processes may finish in either order.
        lines.sort();
        return lines;
    };
    QStringList expected{last};
    if (!opened.isEmpty())
        expected << opened;
    expected.sort();
    // QTRY retries until the opener processes have written their lines.
    QTRY_COMPARE(logged(), expected);
    // A refused address opens nothing and shows no message either.
    QVERIFY(!addressMessage());
}

void tst_FormHelpers::withoutABrowserTheAddressShows_data() {
    QTest::addColumn<QByteArray>("opener");
    QTest::newRow("no opener") << QByteArray();
    // An opener that exits with an error counts as no browser, just as a missing opener does.
    QTest::newRow("the opener finds no browser") << QByteArray("echo 'no method available' >&2\nexit 3\n");
}

void tst_FormHelpers::withoutABrowserTheAddressShows() {
    QFETCH(QByteArray, opener);
    QWidget window;
    window.show();
    QTemporaryDir folder;
    openWith(opener, QStringLiteral("https://example.com/sets?id=3"), &window, folder);
    QMessageBox* box = nullptr;
    // The message may show only after the opener has failed, so the test waits for it.
    QTRY_VERIFY((box = addressMessage()) && box->isVisible());
    // The message is parented to the form that asked, and its text is selectable so the address
    // can be copied.
    QCOMPARE(box->parentWidget(), &window);
    QVERIFY(box->text().contains(QStringLiteral("https://example.com/sets?id=3")));
    QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    box->close();
    QTRY_VERIFY(!addressMessage());
}

void tst_FormHelpers::pointInWindowCountsTheEdges_data() {
    // Edges count as inside: a 50 x 40 control covers offsets 0 to 50 and 0 to 40 inclusive, one
    // more on each axis than QRect::contains allows.
    QTest::addColumn<QPoint>("offset"); // from the top left corner of a 50 x 40 control
    QTest::addColumn<bool>("inside");
    QTest::newRow("top left") << QPoint(0, 0) << true;
    QTest::newRow("middle") << QPoint(25, 20) << true;
    QTest::newRow("right edge") << QPoint(50, 10) << true;
    QTest::newRow("bottom edge") << QPoint(10, 40) << true;
    QTest::newRow("bottom right corner") << QPoint(50, 40) << true;
    QTest::newRow("past the right edge") << QPoint(51, 10) << false;
    QTest::newRow("below the bottom edge") << QPoint(10, 41) << false;
    QTest::newRow("left of it") << QPoint(-1, 10) << false;
    QTest::newRow("above it") << QPoint(10, -1) << false;
}

void tst_FormHelpers::pointInWindowCountsTheEdges() {
    QFETCH(QPoint, offset);
    QFETCH(bool, inside);
    QWidget window;
    // Frameless, so frame and client origins coincide and the same offsets apply to the window and
    // its child.
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 50, 40);
    auto* child = new QWidget(&window);
    child->setGeometry(0, 0, 50, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint childOrigin = child->mapToGlobal(QPoint(0, 0)) + offset;
    QCOMPARE(FormsModule::IsPointInWindow(child, childOrigin.x(), childOrigin.y()), inside);
    const QPoint windowOrigin = window.frameGeometry().topLeft() + offset;
    QCOMPARE(FormsModule::IsPointInWindow(&window, windowOrigin.x(), windowOrigin.y()), inside);
    // A null window contains no point.
    QVERIFY(!FormsModule::IsPointInWindow(nullptr, 0, 0));
}

void tst_FormHelpers::loadedWindowsByTagAndHandle() {
    // Created on the heap so it can be deleted partway through the test.
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("DisplayCardFrm"));
    auto* child = new QWidget(window);
    // Loaded counts, shown or not; the tag's letter case does not matter.
    QVERIFY(FormsModule::IsFormLoaded(QStringLiteral("displaycardfrm")));
    QVERIFY(!FormsModule::IsFormLoaded(QStringLiteral("CreateCardFrm")));
    QCOMPARE(FormsModule::FormByHwnd(window), window);
    QCOMPARE(FormsModule::FormByHwnd(child), nullptr); // a control is no window
    const QWidget* stale = window;
    delete window;
    // After deletion the tag is no longer found, and FormByHwnd answers null for the stale
    // pointer.
    QVERIFY(!FormsModule::IsFormLoaded(QStringLiteral("DisplayCardFrm")));
    QCOMPARE(FormsModule::FormByHwnd(stale), nullptr);
}

void tst_FormHelpers::focusCreateCardWindowByFront() {
    FakeCreateCardFrm apple(QStringLiteral("apple"));
    // The front is given with blanks around it, yet a search for "pear" finds it, so blanks are
    // trimmed while letter case still counts.
    FakeCreateCardFrm pear(QStringLiteral("  pear "));
    QWidget notACardWindow;
    // Present and shown, but it is not a CreateCardWindow.
    notACardWindow.setObjectName(QStringLiteral("DisplayCardFrm"));
    notACardWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pear));

    QVERIFY(FormsModule::FocusCreateCardFrmByFront(QStringLiteral("pear")));
    QTRY_COMPARE(QApplication::activeWindow(), &pear);
    QVERIFY(FormsModule::FocusCreateCardFrmByFront(QStringLiteral("apple")));
    QTRY_COMPARE(QApplication::activeWindow(), &apple);
    QVERIFY(!FormsModule::FocusCreateCardFrmByFront(QStringLiteral("Pear"))); // letter case counts
    QVERIFY(!FormsModule::FocusCreateCardFrmByFront(QStringLiteral("banana")));
}

void tst_FormHelpers::rateButtonPictures() {
    cmd button;
    // Rate codes 10, 20, 30 and 40 map to resource pictures 80 to 83, each shown at 32 x 32.
    const QList<QPair<int, int>> codes = {{10, 80}, {20, 81}, {30, 82}, {40, 83}};
    for (const auto& [code, id] : codes) {
        FormsModule::SetRateButtonPicture(&button, code);
        QVERIFY(!button.PictureNormal().isNull());
        QCOMPARE(button.PictureNormal().image(), Picture::FromResource(id).image());
        QCOMPARE(button.PictureNormal().pixelSize(), QSize(32, 32));
    }
    const Picture last = button.PictureNormal();
    // Any other code, negative or between the steps, leaves the last picture in place.
    for (int other : {0, 15, 50, -1}) {
        FormsModule::SetRateButtonPicture(&button, other);
        QVERIFY(button.PictureNormal() == last);
    }
    // MenuCheckFlag gives 8 when the two texts match exactly and 0 otherwise; "Normal" and
    // "normal" differ in case and give 0.
    QCOMPARE(FormsModule::MenuCheckFlag(QStringLiteral("20"), QStringLiteral("20")), 8);
    QCOMPARE(FormsModule::MenuCheckFlag(QStringLiteral("Normal"), QStringLiteral("normal")), 0);
}

void tst_FormHelpers::centerForm() {
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MathModule::CenterForm(&window);
    const QRect screen = window.screen()->geometry();
    // The frame's centre must land on the screen's centre. QTRY allows for the move taking effect
    // later.
    QTRY_COMPARE(window.frameGeometry().center(), screen.center());
    // A null form is passed as well, and the call is expected to return normally.
    MathModule::CenterForm(nullptr);
}

void tst_FormHelpers::flyOutTakesNoFocus() {
    QWidget study;
    auto* edit = new QLineEdit(&study);
    study.show();
    study.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&study));
    edit->setFocus();

    // Building the bar sets FlyFrmOpen before it is shown. The QPointer becomes null once the bar
    // deletes itself after closing.
    QPointer<FlyFrm> bar = new FlyFrm(&study);
    QVERIFY(FormsModule::FlyFrmOpen);
    QCOMPARE(bar->objectName(), QStringLiteral("FlyFrm"));
    bar->searchtxt = QStringLiteral("word");
    bar->move(study.mapToGlobal(QPoint(10, 10)));
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    // A pause lets any activation settle; the study window and its edit must keep the focus
    // throughout.
    QTest::qWait(200);
    QCOMPARE(QApplication::activeWindow(), &study);
    QCOMPARE(QApplication::focusWidget(), edit);
    // Its buttons sit side by side, search on the left.
    QVERIFY(bar->SearchCardCMD->geometry().right() < bar->LangToolsCMD->geometry().left());
    bar->close();
    // Closing clears the flag at once, while the bar's deletion is waited for.
    QVERIFY(!FormsModule::FlyFrmOpen);
    QTRY_VERIFY(!bar);
}

void tst_FormHelpers::flyOutClosesBeforeItsCommand() {
    struct Row {
        const char* button;
        QString call;
    };
    for (const Row& row : {Row{"SearchCardCMD", "search:a phrase"}, Row{"LangToolsCMD", "tools:a phrase"}}) {
        QuickCommandsSpy spy;
        QPointer<FlyFrm> bar = new FlyFrm;
        bar->searchtxt = QStringLiteral("a phrase");
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        QStringList seen;
        auto note = [&] {
            seen << QStringLiteral("open=%1 visible=%2").arg(FormsModule::FlyFrmOpen).arg(bar && bar->isVisible());
        };
        auto& h = ControlHooks::handlers();
        // The spy's handlers are copied after the spy installs them, then wrapped so each call
        // first notes the bar's state.
        const auto search = h.HotKeyCtlF;
        const auto tools = h.OpenLanguageToolsFrm;
        h.HotKeyCtlF = [&](const QString& w) {
            note();
            return search(w);
        };
        h.OpenLanguageToolsFrm = [&](const QString& t) {
            note();
            tools(t);
        };
        auto* button = bar->findChild<cmd*>(row.button);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QCOMPARE(spy.calls, QStringList{row.call});
        // When the command ran, the flag was already false and the bar hidden: the bar closes
        // before it runs its command.
        QCOMPARE(seen, QStringList{"open=0 visible=0"});
        // The bar then deletes itself, which nulls the QPointer.
        QTRY_VERIFY(!bar);
    }
}

QTEST_MAIN(tst_FormHelpers)
#include "tst_formhelpers.moc"
