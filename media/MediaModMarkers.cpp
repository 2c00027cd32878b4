#include "controls/FormsModule.h"
#include "media/MediaHooks.h"
#include "media/MediaLog.h"
#include "media/MediaMod.h"
#include "platform/Caught.h"
#include "platform/Paths.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/HtmlFragment.h"
#include "store/StringMod.h"

#include <QPointer>
#include <QSet>
#include <optional>

namespace MediaMod {

namespace {

// A notice at the form's notificationLBL.
void Notice(QWidget* form, const QString& text, int timeoutMs) {
    if (form)
        FormsModule::ShowToolTip(form, MediaHooks::NotificationLabel(form), StringMod::Translate(text), timeoutMs, true,
                                 true);
}

// The entities a serializer writes into an attribute value, decoded.
QString DecodeAttributeText(QString text) {
    if (!text.contains(QLatin1Char('&')))
        return text;
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&nbsp;"), QString(QChar(0x00A0)));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The file a marker names: the second comma field of its alt value as the browser writes it (alt="M, name"),
// trimmed. No such value, or one without a comma, names no file at all (nullopt); "M," names the empty name.
std::optional<QString> MarkerFileName(const QString& elementHtml) {
    const QString alt = DecodeAttributeText(
        StringMod::GetTextInBetween2Tags(elementHtml, QStringLiteral("alt=\""), QStringLiteral("\"")));
    if (!alt.contains(QLatin1Char(',')))
        return std::nullopt;
    return StringMod::TrimBlanks(StringMod::SecondCommaField(alt));
}

// An element as the browser serializes it: lower-case names, values in double quotes.
QString SerializedElement(const HtmlEvent& element) {
    QString html = QLatin1Char('<') + element.name;
    QSet<QString> seen;
    for (const HtmlAttribute& attribute : element.attributes) {
        if (seen.contains(attribute.name))
            continue;
        seen.insert(attribute.name);
        QString value = attribute.value;
        value.replace(QLatin1Char('&'), QLatin1String("&amp;"));
        value.replace(QLatin1Char('"'), QLatin1String("&quot;"));
        value.replace(QChar(0x00A0), QLatin1String("&nbsp;"));
        value.replace(QLatin1Char('<'), QLatin1String("&lt;"));
        value.replace(QLatin1Char('>'), QLatin1String("&gt;"));
        html += QLatin1Char(' ') + attribute.name + QStringLiteral("=\"") + value + QLatin1Char('"');
    }
    return html + QLatin1Char('>');
}

bool IsMediaFile(const QString& name) {
    return platform::Paths::IsPlainFileName(name) && !BaseMod::MediaFolder.isEmpty() &&
           FileHandlingMod::FileExists(BaseMod::MediaFolder + name);
}

// The form shows the hourglass while a file opens.
class WaitCursor {
public:
    explicit WaitCursor(QWidget* form) : m_form(form) {
        if (m_form)
            m_form->setCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (m_form)
            m_form->unsetCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    QPointer<QWidget> m_form;
};

} // namespace

void PlayMediaCommandSub(const QString& ElementHtml, QWidget* ParentForm, bool AutoPlay) {
    try {
        if (ElementHtml.isEmpty())
            return;
        if (MediaBusy) {
            Notice(ParentForm, QStringLiteral("Please wait..."), 1000);
            return;
        }
        const std::optional<QString> name = MarkerFileName(ElementHtml);
        if (name && name->isEmpty())
            return;
        if (name && FormsModule::RecordingDialogOpen && *name == FormsModule::RecordFileName) {
            Notice(ParentForm, QStringLiteral("This media file is recording now."), 1500);
            return;
        }
        // A name that is not a plain file name is never opened: it is as good as missing.
        if (name && IsMediaFile(*name)) {
            WaitCursor hourglass(ParentForm);
            PlayMediaFile(*name, ParentForm, AutoPlay);
        } else {
            Notice(ParentForm, QStringLiteral("This media file is not found, you can delete this element safely."),
                   2000);
        }
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
        // A media command that fails ends silently.
    }
}

void PlayMediaFile(const QString& FileName, QWidget* InsideFrm, bool AutoPlay) {
    try {
        const QString name = StringMod::TrimBlanks(FileName);
        if (!platform::Paths::IsPlainFileName(name))
            return;
        const QString kind = MediaKindOf(name);
        if (kind == QLatin1String("video")) {
            VideoWindow* video = CreateVideoWindow();
            if (video && !video->loadVideo(name, AutoPlay))
                UnloadVideoWindow();
        } else if (kind == QLatin1String("audio")) {
            if (AudioPlayer* audio = Audio()) {
                bool forceResume = false;
                audio->loadAudio(InsideFrm, name, AutoPlay, forceResume);
            }
        }
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
        // A media command that fails ends silently.
    }
}

void AutoPlayFirstAudio(const QString& CardBackHtml) {
    const HtmlFragment back(CardBackHtml);
    if (!back.isValid())
        return;
    for (const HtmlEvent& element : back.events()) {
        if (element.type != HtmlEvent::StartElement || element.name != QLatin1String("img") || !element.htmlNamespace ||
            element.inTemplate)
            continue;
        const HtmlAttribute* altAttribute = element.attribute(QStringLiteral("alt"));
        const QString alt = StringMod::TrimBlanks(altAttribute ? altAttribute->value : QString());
        if (!alt.contains(QLatin1Char('M')))
            continue;
        const QString name = StringMod::TrimBlanks(StringMod::SecondCommaField(alt));
        if (!IsMediaFile(name) || MediaKindOf(name) != QLatin1String("audio"))
            continue;
        PlayMediaCommandSub(SerializedElement(element), MediaHooks::MainWindow(), true);
        return;
    }
}

} // namespace MediaMod
