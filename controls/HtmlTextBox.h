#pragma once

#include "controls/PropertyBag.h"
#include "controls/SelectedTextSource.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QMenu;

// The program's single-line text input (Unicode). It reports Escape (at once) and Enter (when
// released after it went down in this box) as KeyPress, and every change of its text as Change;
// it has its own popup menu (undo, redo, cut, copy, paste, delete, select all, and with
// withLangTools the card search and a new card from the selection) and, with withLangTools, the
// media keys Ctrl+Space, Ctrl+Left and Ctrl+Right.
//
// The box holds plain text typed by the user (search words, card-set names, folder paths), so it is
// a Qt line edit rather than a browser page: same keys, events and menu, no engine start-up for a
// dialog.
class HtmlTextBox : public QWidget, public PersistedProperties, public SelectedTextSource {
    Q_OBJECT
public:
    explicit HtmlTextBox(QWidget* parent = nullptr);

    // Colour of the control around the input (0x00BBGGRR); taken at the next load.
    qint32 BackColor() const { return m_BackColor; }
    void setBackColor(qint32 colour);
    // Compares the input with the stored text and raises Change on a difference.
    void DetectChanges();
    // Sets the box up (read-only state, limit, colour) and shows the stored text.
    void loadControls();
    QWidget* hwnd() { return this; }
    // Maximum number of characters (0: no limit); taken at the next load.
    qint32 MaxLength() const { return m_MaxLength; }
    void setMaxLength(qint32 value);
    // The stored text; assigning a different text shows it and raises Change.
    QString Text() const { return m_Text; }
    void setText(const QString& value);
    // The selected characters; "" when none.
    QString SelText() const;
    QString ControlTypeName() const override { return QStringLiteral("HtmlTextBox"); }
    QString SelectedText() override { return SelText(); }
    bool withLangTools() const { return m_withLangTools; }
    void setWithLangTools(bool value);
    bool Locked() const { return m_Locked; }
    void setLocked(bool value);
    void selectAll();
    // Menu flags: 0 enabled, 2 disabled.
    qint16 UndoFlag() const;
    qint16 RedoFlag() const;
    qint16 cutFlag() const;
    qint16 copyFlag() const;
    qint16 pasteFlag() const;
    qint16 deleteFlag() const;
    qint16 selectAllFlag() const;
    // Gives the input keyboard focus.
    void SetFocus2();

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // The popup menu as it would show now (ids in the actions' data); the caller owns it.
    QMenu* buildMenu();
    QLineEdit* input() const { return m_input; }

    bool loaded = false;

signals:
    void KeyPress(qint16 KeyAscii);
    void Change(const QString& txt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool keyDown(QKeyEvent* event);
    void keyUp(QKeyEvent* event);
    void showMenu(const QPoint& globalPos);
    void runMenuCommand(int id, const QString& selText);
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void del();
    void placeInput();

    QLineEdit* m_input = nullptr;
    qint32 m_BackColor;
    qint32 m_MaxLength = 0;
    bool m_withLangTools = false;
    bool m_Locked = false;
    QString m_Text;
    bool m_pageReady = false;
    bool m_focusGiven = false;
    int m_lastKeyCode = -1;
    bool m_lastShift = false;
    bool m_lastCtrl = false;
};
