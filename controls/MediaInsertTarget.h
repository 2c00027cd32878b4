#pragma once

#include <QString>

// The editor that receives a media file copied by the progress window (FormsModule::ShowWaitingFrm),
// so that the window needs no editor header.
class MediaInsertTarget {
public:
    virtual ~MediaInsertTarget() = default;
    // Inserts an HTML fragment into the back at the caret (at its end with insertdownloaddata); true
    // when it was inserted.
    virtual bool InsertEditorData(const QString& htmlText, bool insertdownloaddata = false) = 0;
    // Puts the focus into the back.
    virtual void FocusBackElement() = 0;
};
