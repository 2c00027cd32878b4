#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class PlainTextBox;

namespace platform {
class Browser;
}

// Moves HTML between the system clipboard and the program through a hidden page that holds one
// editable division "back": the engine's own "paste", "selectAll" and "copy" do the moving, so what
// the program reads is what the engine makes of the clipboard, and what it writes carries the
// engine's HTML together with its plain-text form. One instance (ClipboardCtl1) serves every editor.
//
// Every member lets window events run while the engine works. One clipboard operation runs at a time
// across the program (ClipboardGuard): a member called while another operation holds the clipboard
// refuses at once (empty text or false), so a saved clipboard is never overwritten in between.
// Before loadControl every member refuses the same way.
class ClipboardCtl : public QWidget {
    Q_OBJECT
public:
    explicit ClipboardCtl(QWidget* parent = nullptr);

    // The page template: a document whose body holds only the editable division "back".
    static const QString FrontHTMLTxt;

    void loadControl();
    bool isLoaded() const { return ClipDocument; }

    // The clipboard's text as a reader sees it (character references decoded, markup-like text loses
    // its tags); "" on failure.
    QString GetPlainTextInClipboard();
    // The clipboard pasted as the engine pastes it and read back as HTML; "" on failure.
    QString GetClipboardText();
    // Puts the HTML on the clipboard as the engine copies it (HTML and plain text), replacing what it
    // held; false when it could not.
    bool CopyHtml(const QString& html);
    // Prepares the clipboard for a paste into a card back: HTML made only of the allowed tags, or
    // showing a picture that is a file on this computer, stays HTML (as the engine rewrites it, event
    // handlers and script addresses removed); anything else becomes its plain text through the
    // program's plain-text box. False when nothing was prepared.
    bool CopyHtmlFromClipboard();

    // The program's hidden plain-text box, handed over by the program's main.
    QPointer<PlainTextBox> PlainTextBox1;
    // Made by the first load: the first browser starts the engine, which the main window that holds
    // this control does not wait for before its list shows.
    platform::Browser* wb = nullptr;

    // The same members for a caller that already holds the clipboard (ClipboardGuard).
    QString clipboardTextHeld();
    bool copyHtmlHeld(const QString& html);
    bool copyHtmlFromClipboardHeld();

private:
    // Empties "back", runs the engine's paste into it and gives back its inner HTML, its inner text and
    // the markup of its pictures; false when the page did not answer.
    bool pasteIntoBack(QString* html, QString* text, QString* pictures);
    // Selects the whole of "back", its content replaced first when html is given.
    bool selectBack(const QString* html);
    // The engine's copy of the selection; true once the clipboard has taken it.
    bool copyBack();

    bool ClipDocument = false; // the template is written and "back" has the caret
};

// Holds the program's clipboard for one operation; acquired() is false while another operation holds it.
class ClipboardGuard {
public:
    ClipboardGuard();
    ~ClipboardGuard();
    ClipboardGuard(const ClipboardGuard&) = delete;
    ClipboardGuard& operator=(const ClipboardGuard&) = delete;
    bool acquired() const { return m_acquired; }

private:
    bool m_acquired = false;
};

// The program's one instance, made hidden and loaded by the main window; empty before that.
extern QPointer<ClipboardCtl> ClipboardCtl1;
