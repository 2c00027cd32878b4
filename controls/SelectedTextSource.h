#pragma once

#include <QString>

// A control whose selected text the shortcut keys take (Ctrl+T, Ctrl+G): the card editor and viewers,
// the text boxes, the subtitle views, the study screen and the card-set browser.
class SelectedTextSource {
public:
    virtual ~SelectedTextSource() = default;
    // The control's type name: "HtmlTextBox", "NewEditor", "PlainTextBox", "SubtilesPreviewCtl",
    // "SubtiltlesCtl", "BrowseCardBackCtl", "StudyCardSetCtl" or "CardSetBrowserCtl".
    virtual QString ControlTypeName() const = 0;
    // The text selected in it; "" when none.
    virtual QString SelectedText() = 0;
};
