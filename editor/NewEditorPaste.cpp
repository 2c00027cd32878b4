// Pastes: into the back by the clipboard's formats (text filtered, a picture made a JPEG file, copied
// files by their kind), and into the front as plain text; the front's 255-character watch and height.

#include "controls/FormsModule.h"
#include "editor/ClipboardCtl.h"
#include "editor/EditorLog.h"
#include "editor/EditorPaste.h"
#include "editor/GetUnicodeClipboardModule.h"
#include "editor/NewEditor.h"
#include "platform/Caught.h"
#include "platform/Twips.h"
#include "platform/gui/Browser.h"
#include "store/FileHandlingMod.h"
#include "store/MediaKind.h"
#include "store/StringMod.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>

using platform::Browser;

namespace {

constexpr int FrontLimit = 255;

} // namespace

void NewEditor::pasteOnBack() {
    try {
        QPointer<NewEditor> self(this);
        switch (EditorPaste::ChooseBackRoute(QGuiApplication::clipboard()->mimeData())) {
        case EditorPaste::BackRoute::Text: {
            // The clipboard keeps what it was made into for the back.
            const ClipboardGuard held;
            const QPointer<ClipboardCtl> clip = ClipboardCtl1;
            if (!held.acquired() || !clip || !clip->copyHtmlFromClipboardHeld() || !self || !EditorDocument)
                return;
            EditorDocument->execCommand(QStringLiteral("paste"));
            break;
        }
        case EditorPaste::BackRoute::Picture: {
            const QString path = FileHandlingMod::TempFolder() + QStringLiteral("temp.bmp");
            if (const QImage picture = ClipboardPicture(); !picture.isNull())
                InsertPictureAsJpeg(path, picture);
            break;
        }
        case EditorPaste::BackRoute::Files: {
            QList<QString> files;
            if (!GetUnicodeClipboardModule::GetClipboardFileList(files))
                break;
            // Only the first file is taken.
            const QString path = files.first();
            const QString kind = MediaMod::MediaKindOf(path);
            if (kind == QLatin1String("picture")) {
                insertPictureFile(path);
            } else if (kind == QLatin1String("audio") || kind == QLatin1String("video")) {
                FormsModule::ShowWaitingFrm(ParentForm(), path, this);
            } else {
                FormsModule::ShowToolTip(ParentForm(), notificationLabel(),
                                         StringMod::Translate(QStringLiteral("invalid file format")), 2000, true, true);
            }
            break;
        }
        case EditorPaste::BackRoute::None:
            break;
        }
        if (self)
            FocusBackElement();
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        // Ends at the failing step.
    }
}

// ---- the front ----------------------------------------------------------------------------------------

void NewEditor::pasteOnFront() {
    try {
        const QPointer<ClipboardCtl> clip = ClipboardCtl1;
        if (!clip || StringMod::TrimBlanks(clip->GetPlainTextInClipboard()).isEmpty())
            return;
        const QString text = clip->GetPlainTextInClipboard();
        if (text.isEmpty() || !CardFrontDoc || !FrontTextArea)
            return;
        QPointer<NewEditor> self(this);
        // Typed in as the learner would type it, so that the front's undo takes it back; the length
        // limit is the watch's to enforce, which tells the learner why.
        bool ok = false;
        CardFrontDoc->evaluate(QStringLiteral("(function(v){var t=window.FrontTextArea;if(!t)return;"
                                              "var m=t.getAttribute('maxlength');t.removeAttribute('maxlength');"
                                              "t.focus();document.execCommand('insertText',false,v);"
                                              "if(m!==null)t.setAttribute('maxlength',m);})(%1)")
                                   .arg(Browser::jsString(text)),
                               &ok);
        if (!self || !ok)
            return;
        CheckMaxLegth();
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        // Nothing more is pasted.
    }
}

void NewEditor::noticeFrontLater(const QString& text) {
    QPointer<NewEditor> self(this);
    later([self, text] {
        if (self)
            self->frontTextNoticed(text);
    });
}

void NewEditor::frontTextNoticed(const QString& text) {
    if (text == LastFrontText || !loaded || !FrontTextArea)
        return;
    QPointer<NewEditor> self(this);
    // The page fits the text area to each change itself; only a text over the limit needs more.
    if (text.size() > FrontLimit) {
        CheckMaxLegth();
        if (!self)
            return;
    }
    LastFrontText = text;
    QString changed = text;
    emit CardFrontChanged(changed);
}

bool NewEditor::CheckMaxLegth() {
    bool result = true;
    if (!CardFrontDoc || !FrontTextArea)
        return result;
    QPointer<NewEditor> self(this);
    bool ok = false;
    const int length =
        CardFrontDoc->evaluate(QStringLiteral("window.FrontTextArea?window.FrontTextArea.value.length:0"), &ok).toInt();
    if (!self || !ok)
        return result;
    if (length > FrontLimit) {
        FormsModule::ShowToolTip(ParentForm(), notificationLabel(),
                                 StringMod::Translate(QStringLiteral("The Maximum card front text length is 255 "
                                                                     "characters, insert the rest at the below card "
                                                                     "back.")),
                                 2000, true, true);
        if (!self || !CardFrontDoc)
            return result;
        CardFrontDoc->execCommand(QStringLiteral("undo"));
        result = false;
        if (!self)
            return result;
    }
    FitFrontHeight();
    return result;
}

void NewEditor::FitFrontHeight() {
    m_frontFitWidth = -1;
    FitFrontArea();
}

void NewEditor::onFrontHeight(int height) {
    if (height < 0)
        return;
    m_frontHeight = height;
    // The panes are laid out again only when the front's height changed.
    const int wanted = height + 5;
    if (wanted == FrontWB->height())
        return;
    FrontWB->resize(FrontWB->width(), wanted);
    ArrangeDivs();
}
