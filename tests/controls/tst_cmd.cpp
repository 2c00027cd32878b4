#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/cmd.h"

#include <QSignalSpy>
#include <QtTest>

using OleColor::RGB;

namespace {

QImage Icon(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(qRgb(240, 240, 240));
    for (int i = 2; i < size - 2; ++i)
        for (int j = 2; j < size - 2; ++j)
            image.setPixel(i, j, qRgb(30, 60, 180));
    return image;
}

QRgb At(QWidget& widget, int x, int y) {
    return widget.grab().toImage().pixel(x, y) & 0xFFFFFF;
}

QRgb Rgb(qint32 oleColor) {
    return OleColor::ToQColor(oleColor).rgb() & 0xFFFFFF;
}

// A button on a window, shown, with a bordered frame so states can be told apart by colour.
struct Fixture {
    QWidget window;
    cmd* button;
    QWidget* other;
    Fixture() {
        window.resize(400, 200);
        button = new cmd(&window);
        button->setGeometry(20, 20, 120, 32);
        button->setObjectName("TestButton");
        button->setBorder(true);
        button->setRoundCorner(0);
        button->setCaption("Start");
        other = new QWidget(&window);
        other->setGeometry(200, 100, 100, 50);
        window.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&window), "window not exposed");
    }
    QRgb frame() { return At(*button, 0, 16); }
};

} // namespace

class tst_Cmd : public QObject {
    Q_OBJECT
private slots:
    void propertyBagDefaults();
    void propertyBagRoundTrip();
    void statesAndLooks();
    void enabledUnchangedDoesNothing();
    void clickRules();
    void clickByMouseUpOnly();
    void hoverEnterAndLeave();
    void hideStopsHoverAndFlash();
    void flashNeedsABorder();
    void flashAlternatesAndPauses();
    void downloadButtonStopsFlashTimer();
    void picturesMadeFromPictureNormal();
    void layoutOfIconAndCaption();
    void hiddenButtonDrawsItsLastSettings();
    void cancelsOnlyItsOwnTip();
    void downloadTimerStopsOnOtherButtons();
    void downloadIconAnimatesOnlyWhereItShows();
};

void tst_Cmd::propertyBagDefaults() {
    cmd button;
    PropertyBag saved;
    button.WriteProperties(saved);
    // Only the six colours are written for a button at its defaults.
    QCOMPARE(saved.Names(), (QStringList{"bordernormalcolor", "borderhovercolor", "backcolor", "backbordercolor",
                                         "fontcolor", "fonthovercolor"}));

    cmd loaded;
    loaded.ReadProperties(PropertyBag());
    QCOMPARE(loaded.FontSize(), qint16(9));
    QCOMPARE(loaded.RoundCorner(), qint16(10));
    QVERIFY(loaded.Centered());
    QVERIFY(loaded.WithShadow());
    QVERIFY(loaded.AndroidButton());
    QVERIFY(loaded.Enabled());
    QVERIFY(!loaded.Border());
    QCOMPARE(loaded.BorderHoverColor(), RGB(255, 121, 0));
    QCOMPARE(loaded.FontHoverColor(), RGB(0, 0, 255));
    QVERIFY(loaded.DownloadBtnTimer().isActive()); // loading in a running window starts it
    QVERIFY(!loaded.FlashTimer().isActive());
}

void tst_Cmd::propertyBagRoundTrip() {
    cmd button;
    button.setCaption("Open & go");
    button.setUnderline(true);
    button.setFontSize(12);
    button.setFlash(true);
    button.setFontColor(RGB(1, 2, 3));
    QVERIFY(button.IsPropertyChanged("underline"));
    PropertyBag bag;
    button.Save(bag);
    QVERIFY(button.ChangedProperties().isEmpty());
    QVERIFY(bag.Contains("UnderLine"));
    QCOMPARE(bag.ReadProperty("caption").toString(), QString("Open & go"));

    // Keys are matched without regard to case, as stored layouts keep them in lower case.
    PropertyBag stored(QVariantMap{{"CAPTION", "Yes"}, {"fontsize", 11}, {"underline", true}, {"Enabled", false}});
    cmd loaded;
    loaded.ReadProperties(stored);
    QCOMPARE(loaded.Caption(), QString("Yes"));
    QCOMPARE(loaded.FontSize(), qint16(11));
    QVERIFY(loaded.underline());
    QVERIFY(!loaded.Enabled());
}

void tst_Cmd::statesAndLooks() {
    Fixture f;
    cmd& b = *f.button;
    QCOMPARE(b.ButtonState(), 0);
    QCOMPARE(f.frame(), Rgb(b.BorderNormalColor()));
    b.DrawLarge();
    QCOMPARE(b.ButtonState(), 1);
    QCOMPARE(f.frame(), Rgb(b.BorderHoverColor()));
    b.DrawSmall();
    QCOMPARE(b.ButtonState(), 2);
    QCOMPARE(f.frame(), Rgb(b.BorderHoverColor()));
    b.DrawNormal();
    QCOMPARE(f.frame(), Rgb(b.BorderNormalColor()));

    // Without the Android look the hover state keeps the normal colours.
    b.setAndroidButton(false);
    b.DrawLarge();
    QCOMPARE(f.frame(), Rgb(b.BorderNormalColor()));
    b.setAndroidButton(true);

    b.setEnabled(false);
    QCOMPARE(f.frame(), Rgb(cmd::DisabledBorderColor));
    QVERIFY(!b.isEnabled()); // no mouse input while disabled
    QCOMPARE(b.ButtonState(), 0);

    // Border off: only BackBorderColor shows.
    b.setEnabled(true);
    b.setBackBorderColor(RGB(255, 255, 255));
    b.setBackColor(RGB(10, 200, 10));
    b.setBorder(false);
    QCOMPARE(At(b, 60, 2), qRgb(255, 255, 255) & 0xFFFFFF);
}

void tst_Cmd::enabledUnchangedDoesNothing() {
    Fixture f;
    cmd& b = *f.button;
    PropertyBag bag;
    b.Save(bag);
    b.DrawLarge();
    b.setEnabled(true); // unchanged: no repaint (the hover look stays) and no change mark
    QCOMPARE(b.ButtonState(), 1);
    QCOMPARE(f.frame(), Rgb(b.BorderHoverColor()));
    QVERIFY(!b.IsPropertyChanged("Enabled"));
    b.setEnabled(false);
    QVERIFY(b.IsPropertyChanged("Enabled"));
    QCOMPARE(b.ButtonState(), 0);
}

void tst_Cmd::clickRules() {
    Fixture f;
    cmd& b = *f.button;
    QSignalSpy clicks(&b, &cmd::Click);
    QSignalSpy downs(&b, &cmd::MouseDown);

    QTest::mousePress(&b, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 4));
    QCOMPARE(b.ButtonState(), 2);
    QCOMPARE(downs.size(), 1);
    QCOMPARE(downs.at(0).at(0).value<qint16>(), qint16(1));
    QCOMPARE(downs.at(0).at(1).value<qint16>(), qint16(1));
    QCOMPARE(downs.at(0).at(2).toFloat(), 150.0f); // twips
    QCOMPARE(downs.at(0).at(3).toFloat(), 60.0f);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(10, 4));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(b.ButtonState(), 0);

    // Released outside: no click.
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 4));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(300, 100));
    QCOMPARE(clicks.size(), 1);

    // The right button: MouseDown only, no pressed look.
    b.DrawNormal();
    QTest::mouseClick(&b, Qt::RightButton, {}, QPoint(10, 4));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(downs.last().at(0).value<qint16>(), qint16(2));
    QCOMPARE(b.ButtonState(), 0);

    // Disabled: nothing at all.
    b.setEnabled(false);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 4));
    QCOMPARE(clicks.size(), 1);
}

void tst_Cmd::clickByMouseUpOnly() {
    Fixture f;
    cmd& b = *f.button;
    b.setClickEventByMouseUpOnly(true);
    QSignalSpy clicks(&b, &cmd::Click);
    int stateAtClick = -9;
    connect(&b, &cmd::Click, &b, [&] { stateAtClick = b.ButtonState(); });

    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 4));
    QCOMPARE(clicks.size(), 1); // once, at the release, not again for the completed click
    QCOMPARE(stateAtClick, 2);  // the pressed look still shows when the host runs
    QCOMPARE(b.ButtonState(), 0);

    QTest::mouseClick(&b, Qt::RightButton, {}, QPoint(10, 4));
    QCOMPARE(clicks.size(), 2);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 4));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(300, 100));
    QCOMPARE(clicks.size(), 3);
}

void tst_Cmd::hoverEnterAndLeave() {
    Fixture f;
    cmd& b = *f.button;
    QSignalSpy enters(&b, &cmd::MouseEnter);
    QSignalSpy leaves(&b, &cmd::MouseLeave);
    QTest::mouseMove(&b, QPoint(10, 10));
    QCOMPARE(enters.size(), 1);
    QCOMPARE(b.ButtonState(), 1);
    QVERIFY(b.DetectMouseLeaveTimer().isActive());
    QTest::mouseMove(&b, QPoint(20, 10));
    QCOMPARE(enters.size(), 1); // moves inside raise nothing more

    QTest::mouseMove(f.other, QPoint(10, 10));
    QTRY_COMPARE_WITH_TIMEOUT(leaves.size(), 1, 60000);
    QCOMPARE(b.ButtonState(), 0);
    QVERIFY(!b.DetectMouseLeaveTimer().isActive());

    // A click leaves the normal look although the pointer stays; hover returns after leave and enter.
    QTest::mouseMove(&b, QPoint(10, 10));
    QCOMPARE(enters.size(), 2);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(b.ButtonState(), 0);
    QTest::mouseMove(&b, QPoint(12, 10));
    QCOMPARE(b.ButtonState(), 0);
    QCOMPARE(enters.size(), 2);
}

void tst_Cmd::hideStopsHoverAndFlash() {
    Fixture f;
    cmd& b = *f.button;
    QSignalSpy enters(&b, &cmd::MouseEnter);
    QSignalSpy leaves(&b, &cmd::MouseLeave);
    b.setFlash(true);
    QTest::mouseMove(&b, QPoint(10, 10));
    b.hide();
    QVERIFY(!b.DetectMouseLeaveTimer().isActive());
    QVERIFY(!b.FlashTimer().isActive());
    QTest::qWait(250);
    QCOMPARE(leaves.size(), 0);
    b.show();
    QVERIFY(!b.FlashTimer().isActive()); // blinks again only when Flash is set anew
    QTest::mouseMove(&b, QPoint(11, 10));
    QCOMPARE(enters.size(), 2);
}

void tst_Cmd::flashNeedsABorder() {
    Fixture f;
    cmd& b = *f.button;
    b.setBorder(false);
    b.setFlash(true);
    QVERIFY(b.FlashTimer().isActive());
    QMetaObject::invokeMethod(&b, "FlashTimer_Timer");
    QVERIFY(!b.FlashTimer().isActive());
}

void tst_Cmd::flashAlternatesAndPauses() {
    Fixture f;
    cmd& b = *f.button;
    b.setFlash(true);
    QCOMPARE(b.FlashTimer().interval(), 500);
    QMetaObject::invokeMethod(&b, "FlashTimer_Timer");
    QCOMPARE(f.frame(), Rgb(b.BorderHoverColor())); // the first tick shows the hover colours
    QMetaObject::invokeMethod(&b, "FlashTimer_Timer");
    QCOMPARE(f.frame(), Rgb(b.BorderNormalColor()));

    // Pressed or disabled: the tick does nothing, the timer keeps running.
    b.DrawSmall();
    QMetaObject::invokeMethod(&b, "FlashTimer_Timer");
    QCOMPARE(f.frame(), Rgb(b.BorderHoverColor()));
    b.setEnabled(false);
    QMetaObject::invokeMethod(&b, "FlashTimer_Timer");
    QCOMPARE(f.frame(), Rgb(cmd::DisabledBorderColor));
    QVERIFY(b.FlashTimer().isActive());

    b.setEnabled(true);
    b.DrawLarge();
    b.setFlash(false); // stops and repaints in state 0 with the normal colours
    QVERIFY(!b.FlashTimer().isActive());
    QCOMPARE(b.ButtonState(), 0);
    QCOMPARE(f.frame(), Rgb(b.BorderNormalColor()));
}

void tst_Cmd::downloadButtonStopsFlashTimer() {
    cmd b;
    b.setDownloadButton(true);
    QVERIFY(b.FlashTimer().isActive());
    b.setFlash(true);
    b.setDownloadButton(false);
    QVERIFY(!b.FlashTimer().isActive());
}

void tst_Cmd::picturesMadeFromPictureNormal() {
    Fixture f;
    cmd& b = *f.button;
    const Picture first = Picture::FromImage(Icon(16));
    b.setPictureNormal(first);
    QCOMPARE(b.PictureDisabled().image().format(), QImage::Format_Indexed8);
    QCOMPARE(b.PressedPicture().pixelSize(), QSize(13, 13));
    const Picture grey = b.PictureDisabled();

    b.setPictureNormal(Picture::FromImage(Icon(20)));
    QCOMPARE(b.PictureDisabled(), grey); // kept from the first picture
    QCOMPARE(b.PressedPicture().pixelSize(), QSize(17, 17));

    b.setPictureNormal(Picture());
    QVERIFY(b.PictureDisabled().isNull());
    QVERIFY(b.PressedPicture().isNull());
    b.setPictureNormal(Picture::FromImage(Icon(20)));
    QVERIFY(b.PictureDisabled() != grey);

    // An icon has no grey copy: a disabled button then shows no icon.
    b.setPictureNormal(Picture());
    b.setPictureNormal(Picture::FromImage(Icon(16), Picture::Icon));
    QVERIFY(b.PictureDisabled().isNull());
}

void tst_Cmd::layoutOfIconAndCaption() {
    Fixture f;
    cmd& b = *f.button;                               // 120 x 32 px = 1800 x 480 twips
    b.setPictureNormal(Picture::FromImage(Icon(16))); // 240 twips
    b.setCentered(false);
    QCOMPARE(b.PictureLeft(), 55.0);
    QCOMPARE(b.CaptionLeft(), qint16(55 + 240 + 55));
    QCOMPARE(b.PictureTop(), 480 / 2.0 - 240 / 2.0);

    // Pressed: the smaller icon keeps its bottom edge.
    b.DrawSmall();
    QCOMPARE(b.PictureTop(), 480 / 2.0 - 240 / 2.0 + 45);
    b.DrawNormal();

    // An icon with no caption is centred alone.
    b.setCentered(true);
    b.setCaption("");
    QCOMPARE(b.PictureLeft(), 1800 / 2.0 - 240 / 2.0);

    // Right to left, not centred: the icon at the right edge, the caption before it.
    b.setCaption("Start");
    b.setCentered(false);
    b.setPictureAlign(2);
    QCOMPARE(b.PictureLeft(), 1800.0 - 240 - 55);
    QCOMPARE(double(b.CaptionLeft()), std::nearbyint(b.PictureLeft() - b.TextWidth() - 55));
    b.DrawSmall(); // the pressed icon and the caption move 6 pixels right
    QCOMPARE(b.PictureLeft(), 1800.0 - 195 - 55 + 45);

    // A long caption wraps and is centred as a block.
    b.setPictureAlign(0);
    b.setPictureNormal(Picture());
    const double oneLine = b.TextHeight();
    b.setCaption("A caption far too long to stay on one line of this button");
    QVERIFY(b.TextHeight() >= 2 * oneLine);
    QVERIFY(b.TextWidth() <= (120 - 6) * 15);
}

void tst_Cmd::hiddenButtonDrawsItsLastSettings() {
    Fixture f;
    cmd& b = *f.button;
    const double shortCaption = b.TextWidth();
    b.hide();
    b.setBorderNormalColor(RGB(10, 200, 10));
    b.setCaption("Start the lesson");
    // Painted while hidden (a grab), the face follows the settings made meanwhile.
    QCOMPARE(f.frame(), Rgb(RGB(10, 200, 10)));
    b.setBorderNormalColor(RGB(200, 10, 10));
    b.setFontSize(12);
    b.show();
    QCOMPARE(b.ButtonState(), 0);
    QCOMPARE(f.frame(), Rgb(RGB(200, 10, 10)));
    QVERIFY(b.TextWidth() > shortCaption);
}

void tst_Cmd::cancelsOnlyItsOwnTip() {
    Fixture f;
    cmd& b = *f.button;
    cmd second(&f.window);
    second.setGeometry(20, 100, 100, 30);
    second.show();
    FormsModule::ToolTipTargetHwnd = &b;
    second.setEnabled(false);
    QCOMPARE(FormsModule::ToolTipTargetHwnd.data(), static_cast<QWidget*>(&b));
    b.setEnabled(false);
    QVERIFY(FormsModule::ToolTipTargetHwnd.isNull());
}

void tst_Cmd::downloadTimerStopsOnOtherButtons() {
    cmd b;
    b.ReadProperties(PropertyBag());
    QCOMPARE(b.DownloadBtnTimer().interval(), 500);
    QMetaObject::invokeMethod(&b, "DownloadBtnTimer_Timer");
    QVERIFY(!b.DownloadBtnTimer().isActive());

    cmd shared;
    shared.setObjectName("SharedListsCmd");
    shared.ReadProperties(PropertyBag(QVariantMap{{"Border", true}, {"DownloadButton", true}}));
    QMetaObject::invokeMethod(&shared, "DownloadBtnTimer_Timer");
    QVERIFY(shared.DownloadBtnTimer().isActive());
}

// The main window's download button alternates its two icon frames, starting with the raised arrow, and
// keeps the frame it shows while its window is inactive or the main window shows something else.
void tst_Cmd::downloadIconAnimatesOnlyWhereItShows() {
    qint32 mode = 0;
    cmd::setMainWindowModeSource([&mode] { return mode; });
    QWidget window;
    window.resize(300, 100);
    auto* b = new cmd(&window);
    b->setObjectName("SharedListsCmd");
    b->ReadProperties(PropertyBag(QVariantMap{{"Border", true}, {"DownloadButton", true}, {"Centered", false}}));
    b->setGeometry(10, 10, 100, 34); // the icon's top left corner at (0, 9)
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Only the raised arrow of frame 29 reaches this pixel.
    const auto raised = [b] { return At(*b, 15, 13) == 0; };
    const auto tick = [b] { QMetaObject::invokeMethod(b, "DownloadBtnTimer_Timer"); };
    QVERIFY(!raised());
    tick();
    QVERIFY(raised());
    tick();
    QVERIFY(!raised());
    tick();
    QVERIFY(raised());

    mode = 5;
    tick();
    QVERIFY(raised());
    mode = 0;
    {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        tick();
        QVERIFY(raised());
    }
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    tick();
    QVERIFY(!raised());
    QVERIFY(b->DownloadBtnTimer().isActive());
    cmd::setMainWindowModeSource({});
}

QTEST_MAIN(tst_Cmd)
#include "tst_cmd.moc"
