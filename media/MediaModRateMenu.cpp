#include "controls/FormsModule.h"
#include "media/MediaMod.h"
#include "store/StringMod.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>

namespace MediaMod {

qint32 RateMenuChoice(QWidget* OwnerForm, const QString& file) {
    // The click that dismissed the last menu arrives here at its release: it only ends that request.
    if (RateMenuShown) {
        RateMenuShown = false;
        return 0;
    }
    RateMenuShown = true;

    const QString current = StringMod::NullToEmpty(MediaRateCodes.Item(file));
    // On the heap: the owner may go while the menu is up, and takes its children along.
    QPointer<QMenu> menu = new QMenu(OwnerForm);
    const struct {
        qint32 code;
        const char* caption;
    } items[] = {{10, "Normal"}, {0, nullptr}, {20, "Slower -1"}, {30, "Slower -2"}, {40, "Slower -3"}};
    for (const auto& item : items) {
        if (!item.caption) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(StringMod::Translate(QString::fromLatin1(item.caption)));
        action->setData(item.code);
        if (FormsModule::MenuCheckFlag(QString::number(item.code), current) == 8) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    QAction* chosen = menu->exec(QCursor::pos());
    const qint32 code = chosen ? chosen->data().toInt() : 0;
    delete menu.data();
    // Dismissed: the flag stays for the click that dismissed it.
    return code == 10 || code == 20 || code == 30 || code == 40 ? code : 0;
}

void ShowAudioRateMenu(cmd* RateButton, QWidget* OwnerForm) {
    AudioPlayer* audio = Audio();
    const QString file = audio ? audio->m_AudioFileName() : QString();
    const qint32 code = RateMenuChoice(OwnerForm, file);
    if (code == 0)
        return;
    MediaRateCodes.SetItem(file, code);
    FormsModule::SetRateButtonPicture(RateButton, code);
    if (audio) {
        // From a stopped player the audio takes the file's new rate at once.
        const double position = audio->GetWmpPosition();
        audio->StopWmp();
        audio->seek2pos(position);
        audio->Play();
    }
    RateMenuShown = false;
}

} // namespace MediaMod
