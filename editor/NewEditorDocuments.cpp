// The editor's two documents: templates, loading, the front text area and the style table.

#include "controls/FormsModule.h"
#include "controls/cmd.h"
#include "controls/mCommon.h"
#include "editor/CardBackDocument.h"
#include "editor/EditorData.h"
#include "editor/NewEditor.h"
#include "platform/Settings.h"
#include "platform/gui/Browser.h"
#include "platform/gui/PageWait.h"
#include "store/BaseMod.h"
#include "store/FormsModuleState.h"
#include "store/MathModule.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <memory>
#include <optional>

using platform::Browser;

namespace {

// The text area gets exactly as many rows as its text needs. Shrinking tries one row less and takes
// it back when the text no longer fits, because this engine's content height never falls below the
// box of a text area without a border.
const char* const DoResizeJs = R"JS(function do_resize() {
    var t = document.getElementById("back");
    if (!t) return;
    while (t.rows > 1) {
        t.rows = t.rows - 1;
        if (t.scrollHeight > t.offsetHeight) {
            t.rows = t.rows + 1;
            break;
        }
    }
    for (var guard = 0; t.scrollHeight > t.offsetHeight && guard < 10000; ++guard)
        t.rows = t.rows + 1;
})JS";

// An Enter that the key rules let reach the text area puts a space there, as the Space key would.
const char* const EnterAsSpaceJs = R"JS(document.addEventListener('keydown', function (e) {
    if (e.keyCode !== 13 || !window.FrontTextArea || e.target !== window.FrontTextArea) return;
    e.preventDefault();
    if (!e.target.readOnly) document.execCommand('insertText', false, ' ');
}, true);)JS";

// Our side of the front: the text area made and styled, fitted to a width (the page's own less 6 pixels
// when none is given) with its height given back, and that height reported ("mnemorafrontheight") when
// the page's size or the text changes it.
const char* const FrontAreaJs = R"JS((function () {
    if (window.__mnemoraMakeFrontArea) return;
    var reported = -1, fittedWidth = -1;
    window.__mnemoraStyleFrontArea = function (style, fs, bc, fc, bodyBc) {
        var t = window.FrontTextArea, b = document.body;
        if (!t || !b) return false;
        if (fs !== null) t.style.fontSize = fs;
        if (bc !== null) t.style.backgroundColor = bc;
        if (fc !== null) t.style.color = fc;
        if (bodyBc !== null) b.style.backgroundColor = bodyBc;
        return true;
    };
    // The ondrop attribute stays as the markup has it; it is inert here, so our listener refuses drops.
    window.__mnemoraMakeFrontArea = function (style, fs, bc, fc, bodyBc) {
        var b = document.body;
        var old = window.FrontTextArea;
        window.FrontTextArea = null;
        if (old && old.parentNode) old.parentNode.removeChild(old);
        if (!b) return false;
        var t = document.createElement('textarea');
        t.setAttribute('id', 'back'); t.setAttribute('rows', '1'); t.setAttribute('maxlength', '255');
        t.setAttribute('style', style); t.setAttribute('ondrop', 'return false;');
        t.addEventListener('drop', function (e) { e.preventDefault(); });
        window.FrontTextArea = t;
        b.appendChild(t);
        reported = -1;
        fittedWidth = -1;
        return window.__mnemoraStyleFrontArea(style, fs, bc, fc, bodyBc);
    };
    window.__mnemoraFitFront = function (w) {
        var t = window.FrontTextArea;
        if (!t) return null;
        if (typeof w !== 'number') w = Math.max(0, document.documentElement.clientWidth - 6);
        t.style.width = w + 'px';
        fittedWidth = document.documentElement.clientWidth;
        do_resize();
        reported = t.offsetHeight;
        return reported;
    };
    function report() {
        if (!window.FrontTextArea) return;
        var before = reported, height = window.__mnemoraFitFront();
        if (height !== before)
            document.dispatchEvent(new CustomEvent('mnemorafrontheight', { detail: { height: height } }));
    }
    // Only a new width changes the rows (the pane's height follows them).
    window.addEventListener('resize', function () {
        if (document.documentElement.clientWidth !== fittedWidth) report();
    });
    document.addEventListener('input', function (e) { if (e.target === window.FrontTextArea) report(); }, true);
})();)JS";

const char* const FrontTextAreaStyle =
    " outline:none; border:none; overflow:hidden; resize: none; position:absolute; left:0px; top:0px;  "
    "margin: 0px 0px; padding: 0px 0px;  text-align: center; overflow-y: none;  "
    "background-color:rgb(255, 255, 255);  font-family: Arial Unicode MS; word-wrap: break-word;";

bool CurrentCardSetExists() {
    return !FormsModule::CurrentCardSet.Name.isEmpty();
}

// The values of the style table's rows for an editor type. None: the documents keep what their
// templates give (the study screen without a current card set).
struct StyleRows {
    QString areaFontSize;
    QString areaBackColor;
    QString areaTextColor;
    QString frontBodyColor;
    QString backBodyColor;
    QString backFontSize;
    QString backTextColor;
    QString fsizeText;
};

std::optional<StyleRows> StyleRowsFor(qint32 editorType) {
    if (editorType != 3) {
        const QString white = QStringLiteral("RGB(255,255,255)");
        const QString black = QStringLiteral("RGB(0,0,0)");
        return StyleRows{QStringLiteral("22px"), white, black, white, white, QStringLiteral("19px"), black,
                         QStringLiteral("14")};
    }
    if (!CurrentCardSetExists())
        return std::nullopt;
    const auto& set = FormsModule::CurrentCardSet;
    return StyleRows{MathModule::PointsToPixels(set.CardFrontFS),
                     mCommon::FindRGB(set.CardFrontBC),
                     mCommon::FindRGB(set.CardFrontFC),
                     mCommon::FindRGB(set.CardFrontBC),
                     mCommon::FindRGB(set.CardBackBC),
                     MathModule::PointsToPixels(set.CardBackFS),
                     mCommon::FindRGB(set.CardBackFC),
                     QString::number(set.CardBackFS)};
}

// A script argument: the quoted text, or null for "unchanged". A value the engine cannot take (a size
// outside the table gives "px") leaves that style as it was.
QString valueOrNull(const std::optional<StyleRows>& rows, QString StyleRows::*field) {
    return rows ? Browser::jsString((*rows).*field) : QStringLiteral("null");
}

// The arguments of __mnemoraMakeFrontArea and __mnemoraStyleFrontArea, as a script's array.
QString frontAreaArguments(const std::optional<StyleRows>& rows) {
    return QStringLiteral("[%1,%2,%3,%4,%5]")
        .arg(Browser::jsString(QString::fromLatin1(FrontTextAreaStyle)), valueOrNull(rows, &StyleRows::areaFontSize),
             valueOrNull(rows, &StyleRows::areaBackColor), valueOrNull(rows, &StyleRows::areaTextColor),
             valueOrNull(rows, &StyleRows::frontBodyColor));
}

QString jsBool(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

const QString& NewEditor::FrontHTMLTxt() {
    static const QString text =
        QStringLiteral("<html><head><meta charset=\"utf-8\">"
                       "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=8\">"
                       "<style type=\"text/css\"></style></head>\n"
                       "<script type=\"text/javascript\">\n") +
        QString::fromLatin1(DoResizeJs) +
        QStringLiteral("\n</script>\n"
                       "<body style=\"overflow:hidden; background-color:rgb(240, 240, 240); margin: 0px 0px; "
                       "padding: 0px 0px; \"></body></html>");
    return text;
}

void NewEditor::prepareFront() {
    FrontWB->addUserScript(QStringLiteral("mnemora-card-front"), QString::fromLatin1(DoResizeJs));
    FrontWB->addUserScript(QStringLiteral("mnemora-card-front-enter"), QString::fromLatin1(EnterAsSpaceJs));
    FrontWB->addUserScript(QStringLiteral("mnemora-card-front-area"), QString::fromLatin1(FrontAreaJs));
}

void NewEditor::loadFront() {
    QPointer<NewEditor> self(this);
    FrontDocLoaded = false;
    const bool written = FrontWB->loadHtml(FrontHTMLTxt(), BaseMod::DataPath);
    if (!self || !written)
        return;
    FrontDocLoaded = true;
    platform::PageWait::letEventsRun(this);
    if (!self)
        return;
    frontWritten();
    CreateFrontTextArea();
}

void NewEditor::frontWritten() {
    CardFrontDoc = FrontWB;
    if (CurrentCardSetExists())
        FrontWB->run(QStringLiteral("if(document.body)document.body.style.backgroundColor=%1;")
                         .arg(Browser::jsString(mCommon::FindRGB(FormsModule::CurrentCardSet.CardFrontBC))));
}

void NewEditor::loadControlsThen(std::function<void()> then) {
    FormsModule::WordSelectionBarEnabled = platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("FlyFrm"),
                                                                QStringLiteral("True")) == QLatin1String("True");
    loaded = false;
    FrontDocLoaded = false;
    BackDocLoaded = false;
    ++m_backGeneration;
    m_backKnown = false;
    m_backEdited = false;
    // Both documents load side by side; each step goes on in the answer of the one before, and the
    // editor is loaded once both are done, written or not (as loadControls).
    auto pending = std::make_shared<int>(2);
    const QPointer<NewEditor> self(this);
    const auto oneDone = [self, pending, then] {
        if (!self || --*pending > 0)
            return;
        self->ApplyEditorTypeDefaults();
        self->loaded = true;
        // Fresh documents: nothing to undo or redo until the learner works in them.
        self->undoCMD->setEnabled(false);
        self->redoCMD->setEnabled(false);
        self->BackUndoRedoTimer.start();
        self->FitFrontHeight();
        if (then)
            then();
    };
    FrontWB->loadHtmlThen(FrontHTMLTxt(), BaseMod::DataPath, [self, oneDone](bool written) {
        if (!self)
            return;
        if (!written)
            return oneDone();
        self->FrontDocLoaded = true;
        self->frontWritten();
        self->FrontTextArea = false;
        self->CardFrontDoc->run(self->frontAreaScript(), [self, oneDone](const QVariant& created) {
            if (self && created.toBool())
                self->frontAreaMade();
            oneDone();
        });
    });
    BackWB->loadHtmlThen(CardBackDocument::BackHTMLTxt(), BaseMod::DataPath, [self, oneDone](bool written) {
        if (!self)
            return;
        if (!written)
            return oneDone();
        self->BackWB->run(CardBackDocument::CompleteScript(), [self, oneDone](const QVariant& completed) {
            if (!self)
                return;
            if (!completed.toBool())
                return oneDone();
            self->BackDocLoaded = true;
            self->EditorDocument = self->BackWB;
            self->BackWB->run(self->styleBackScript(), [self, oneDone](const QVariant& styled) {
                if (self && styled.toBool())
                    self->backStyled();
                oneDone();
            });
        });
    });
}

QString NewEditor::frontAreaScript() const {
    return QStringLiteral("window.__mnemoraMakeFrontArea.apply(null,%1)")
        .arg(frontAreaArguments(StyleRowsFor(m_EditorType)));
}

void NewEditor::CreateFrontTextArea() {
    if (!CardFrontDoc)
        return;
    QPointer<NewEditor> self(this);
    FrontTextArea = false;
    bool ok = false;
    const bool created = CardFrontDoc->evaluate(frontAreaScript(), &ok).toBool();
    if (self && ok && created)
        frontAreaMade();
}

void NewEditor::frontAreaMade() {
    FrontTextArea = true;
    ++m_frontGeneration;
    m_frontText.clear();
    m_frontKnown = true;
    m_frontEdited = false;
    m_frontLength = 0;
    m_frontSelection.clear();
    FitFrontHeight();
}

void NewEditor::FitFrontArea() {
    if (FrontWB->isHidden() || !FrontTextArea || !CardFrontDoc)
        return;
    // The page's width from its pane: the page itself learns of a new size only a moment later (while
    // its window is hidden, only once shown), and a text area fitted to the old size would stay narrow.
    const int width = qMax(0, FrontWB->width() - 6);
    if (width == m_frontFitWidth)
        return;
    m_frontFitWidth = width;
    QPointer<NewEditor> self(this);
    CardFrontDoc->run(QStringLiteral("window.__mnemoraFitFront?window.__mnemoraFitFront(%1):null").arg(width),
                      [self](const QVariant& height) {
                          if (self && height.isValid() && !height.isNull())
                              self->onFrontHeight(height.toInt());
                      });
}

void NewEditor::loadBack() {
    QPointer<NewEditor> self(this);
    BackDocLoaded = false;
    ++m_backGeneration;
    m_backKnown = false;
    m_backEdited = false;
    const bool written = BackWB->loadHtml(CardBackDocument::BackHTMLTxt(), BaseMod::DataPath);
    if (!self || !written)
        return;
    bool ok = false;
    const bool completed = BackWB->evaluate(CardBackDocument::CompleteScript(), &ok).toBool();
    if (!self || !ok || !completed)
        return;
    BackDocLoaded = true;
    platform::PageWait::letEventsRun(this);
    if (!self)
        return;
    EditorDocument = BackWB;
    styleBack();
}

void NewEditor::rebuildBack() {
    QPointer<NewEditor> self(this);
    ++m_backGeneration;
    m_backKnown = false;
    m_backEdited = false;
    if (BackDocLoaded && EditorDocument && BackWB->isLoaded()) {
        BackDocLoaded = false;
        bool ok = false;
        const bool rebuilt = BackWB->evaluate(CardBackDocument::RebuildScript(), &ok).toBool();
        if (!self)
            return;
        if (ok && rebuilt) {
            BackDocLoaded = true;
            styleBack();
            return;
        }
    }
    loadBack();
}

QString NewEditor::styleBackScript() const {
    const std::optional<StyleRows> rows = StyleRowsFor(m_EditorType);
    return QStringLiteral("(function(bc,fs,fc){var b=document.body;if(!b)return false;"
                          "b.style.fontFamily='Arial Unicode MS';"
                          "if(bc!==null)b.style.backgroundColor=bc;if(fs!==null)b.style.fontSize=fs;"
                          "if(fc!==null)b.style.color=fc;imgStyleDimensions();return true;})(%1,%2,%3)")
        .arg(valueOrNull(rows, &StyleRows::backBodyColor), valueOrNull(rows, &StyleRows::backFontSize),
             valueOrNull(rows, &StyleRows::backTextColor));
}

void NewEditor::styleBack() {
    QPointer<NewEditor> self(this);
    bool ok = false;
    const bool styled = BackWB->evaluate(styleBackScript(), &ok).toBool();
    if (self && ok && styled)
        backStyled();
}

void NewEditor::backStyled() {
    // A size that the list does not offer shows as none rather than as another size.
    if (const std::optional<StyleRows> rows = StyleRowsFor(m_EditorType))
        FSize->setCurrentIndex(FSize->findText(rows->fsizeText));
}

void NewEditor::reloadStyles() {
    QPointer<NewEditor> self(this);
    // The card set's rows whatever the editor type: those of the study screen.
    const std::optional<StyleRows> rows = StyleRowsFor(3);
    if (!CardFrontDoc || !EditorDocument)
        return;
    // Giving the text area its own text again makes the engine lay it out anew.
    bool ok = false;
    const bool front =
        CardFrontDoc
            ->evaluate(QStringLiteral("(function(fs,bc,fc){var t=window.FrontTextArea,b=document.body;"
                                      "if(!t||!b)return false;if(fs!==null)t.style.fontSize=fs;"
                                      "if(bc!==null){t.style.backgroundColor=bc;b.style.backgroundColor=bc;}"
                                      "if(fc!==null)t.style.color=fc;t.value=t.value;return true;})(%1,%2,%3)")
                           .arg(valueOrNull(rows, &StyleRows::areaFontSize),
                                valueOrNull(rows, &StyleRows::areaBackColor),
                                valueOrNull(rows, &StyleRows::areaTextColor)),
                       &ok)
            .toBool();
    if (!self || !ok || !front)
        return;
    FitFrontHeight();
    ArrangeDivs();
    if (!self)
        return;
    EditorDocument->run(QStringLiteral("(function(bc,fs,fc){var b=document.body;if(!b)return false;"
                                       "b.style.fontFamily='Arial Unicode MS';"
                                       "if(bc!==null)b.style.backgroundColor=bc;if(fs!==null)b.style.fontSize=fs;"
                                       "if(fc!==null)b.style.color=fc;return true;})(%1,%2,%3)")
                            .arg(valueOrNull(rows, &StyleRows::backBodyColor),
                                 valueOrNull(rows, &StyleRows::backFontSize),
                                 valueOrNull(rows, &StyleRows::backTextColor)));
}

void NewEditor::clearCard() {
    // Fresh documents whatever the learner did: a paste or an insert leaves undo steps too.
    m_frontEdited = m_backEdited = true;
    LastFrontText.clear();
    ActiveDoc = nullptr;
    showCard(QString(), QString(), true, false);
    QPalette swatch = FCLBL->palette();
    swatch.setColor(QPalette::Window, Qt::black);
    FCLBL->setPalette(swatch);
    HideToolbarCMD->setPictureNormal(UpArrowImage);
    undoCMD->setEnabled(false);
    redoCMD->setEnabled(false);
    KeyDownCode = -1;
    SelText.clear();
    m_toolbarDrag = nullptr;
}

void NewEditor::showCard(const QString& front, const QString& back, bool backShown, bool focusBack) {
    QPointer<NewEditor> self(this);
    ++m_cardEpoch;
    if (!CardFrontDoc || !EditorDocument || !FrontTextArea || !BackDocLoaded || !BackWB->isLoaded()) {
        // A page is missing: the long way, which loads what it needs.
        reset();
        if (!self)
            return;
        setFrontData(front);
        setBackData(back);
        noteShownCard(m_frontGeneration, m_backGeneration);
        CardBackVisibility(backShown);
        if (self && backShown && focusBack)
            FocusBackElement();
        return;
    }
    // The editor type's flags, then the back's visibility, as toggleReadOnly and CardBackVisibility set them.
    ApplyEditorTypeFlags();
    if (EditorReadOnly)
        ToolbarOn = false;
    else if (EditorCardBackVisibility)
        ToolbarOn = true;
    EditorCardBackVisibility = backShown;
    if (ToolbarOn)
        ToolbarOn = backShown;
    if (backShown && !EditorReadOnly)
        ToolbarOn = true;
    const std::optional<StyleRows> rows = StyleRowsFor(m_EditorType);

    // The front: the text area kept unless the learner typed in it, the card set's styles, the text, no
    // selection, and the area fitted to the pane.
    const bool newArea = m_frontEdited;
    m_frontEdited = false;
    m_frontKnown = false;
    m_frontLength = int(front.size());
    m_frontSelection.clear();
    const int frontGeneration = ++m_frontGeneration;
    const int width = qMax(0, FrontWB->width() - 6);
    if (!FrontWB->isHidden())
        m_frontFitWidth = width;
    CardFrontDoc->run(QStringLiteral("(function(fresh,args,ro,v,w){var t=window.FrontTextArea;"
                                     "if(fresh||!t){if(!window.__mnemoraMakeFrontArea.apply(null,args))return null;"
                                     "t=window.FrontTextArea;}else window.__mnemoraStyleFrontArea.apply(null,args);"
                                     "t.readOnly=ro;t.scrollTop=0;t.value=v;t.scrollTop=0;"
                                     "var s=window.getSelection();if(s)s.removeAllRanges();"
                                     "t.setSelectionRange(t.selectionEnd,t.selectionEnd);"
                                     "return [t.value,w===null?null:window.__mnemoraFitFront(w)];})(%1,%2,%3,%4,%5)")
                          .arg(jsBool(newArea), frontAreaArguments(rows), jsBool(EditorReadOnly),
                               Browser::jsString(front),
                               FrontWB->isHidden() ? QStringLiteral("null") : QString::number(width)),
                      [self, frontGeneration](const QVariant& answer) {
                          if (self)
                              self->frontTextSet(frontGeneration, answer);
                      });

    // The back: the document kept unless the learner edited it (then a fresh one from the template,
    // without the old undo history), the styles, the card's HTML, no selection, the top in view, and
    // the pictures and markers of a read-only back bound.
    const bool newDocument = m_backEdited;
    m_backEdited = false;
    m_backKnown = false;
    m_backSelection.clear();
    const int backGeneration = ++m_backGeneration;
    const int binding = EditorReadOnly ? Forwarders.nextGeneration() : -1;
    if (!EditorReadOnly)
        Forwarders.clear();
    EditorDocument->run(
        QStringLiteral("(function(fresh,bc,fs,fc,h,editable,focus,g){if(fresh&&!%1)return null;"
                       "var b=document.body;if(!b)return null;b.style.fontFamily='Arial Unicode MS';"
                       "if(bc!==null)b.style.backgroundColor=bc;if(fs!==null)b.style.fontSize=fs;"
                       "if(fc!==null)b.style.color=fc;if(fresh)imgStyleDimensions();"
                       "var s=window.getSelection();if(s)s.removeAllRanges();b.innerHTML=h;"
                       "b.setAttribute('contentEditable',editable?'True':'False');window.scrollTo(0,0);"
                       "if(focus)%2;return [b.innerHTML,g<0?null:%3];})")
                .arg(CardBackDocument::RebuildScript(), CardBackDocument::FocusScript(), ForwardBinding::MarkScript()) +
            QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8)")
                .arg(jsBool(newDocument), valueOrNull(rows, &StyleRows::backBodyColor),
                     valueOrNull(rows, &StyleRows::backFontSize), valueOrNull(rows, &StyleRows::backTextColor),
                     Browser::jsString(EditorData::RelocateImageSources(back, BaseMod::MediaFolder)),
                     jsBool(!EditorReadOnly), jsBool(backShown && focusBack), QString::number(binding)),
        [self, backGeneration, binding](const QVariant& answer) {
            if (self)
                self->backTextSet(backGeneration, binding, answer);
        });
    noteShownCard(frontGeneration, backGeneration);
    if (rows)
        FSize->setCurrentIndex(FSize->findText(rows->fsizeText));

    loaded = true;
    ArrangeDivs();
    if (!self || !backShown || !focusBack)
        return;
    if (!BackWB->inputWidget() || !BackWB->inputWidget()->hasFocus())
        BackWB->focusPage();
    ActiveDoc = EditorDocument;
}
