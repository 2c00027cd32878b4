#pragma once

#include <QDialog>
#include <QString>

class BrowseSetListCtl;
class HtmlTextBox;
class KeyDownRecord;
class NewCMD;
class QCheckBox;
class cmd;
namespace platform {
class Recordset;
}

// The card search: finds cards by their front across every card set (suspended cards too), with the
// whole front or with any front containing the text, fronts equal to the text first, then those that
// begin with it. One match opens its card and closes the window; several are listed with the selected
// card's set named below; none offers a new card or the language tools for the text. "%" and "_" in
// the text are wildcards.
//
// The window opens low (only the search row in view) and grows by a search; the learner may resize
// it, never narrower than its design. Enter and Escape act at their release, for a key that went down
// in the window without Shift, Ctrl or Alt; Enter in the result list is the list's (it opens the row).
class SearchCardInputFrm : public QDialog {
    Q_OBJECT
public:
    explicit SearchCardInputFrm(QWidget* parent = nullptr);
    ~SearchCardInputFrm() override;

    // Opens the window modally over owner, preset with the word and the rows the opener found for it;
    // returns when the window has gone.
    static void Show(QWidget* owner, const QString& word, const platform::Recordset& rows);

    // The search text; the opener's word, then each search's text with its apostrophes doubled.
    QString searchWord;

    // The load step: the texts, the list's look, the box's text and the low height.
    void Form_Load();
    void SearchCMD_Click();
    void ClearFrm();
    // The two statements of a search for w (already quoted) with and without "Match whole word only".
    static QString SearchStatement(const QString& w, bool wholeFront);

    HtmlTextBox* searchDBtxt = nullptr;
    cmd* SearchCmd = nullptr;
    QCheckBox* Check1 = nullptr;
    BrowseSetListCtl* MyList1 = nullptr;
    cmd* CardSetNameLBL = nullptr;
    cmd* InfoLbl = nullptr;
    NewCMD* AddNewWordCmd = nullptr;
    NewCMD* LangToolsCMD = nullptr;
    cmd* notificationLBL = nullptr;
    KeyDownRecord* Keys = nullptr;

    static constexpr int LowHeight = 1515;    // twips
    static constexpr int SearchHeight = 5055; // twips
    static constexpr int LeastWidth = 8010;   // twips

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_Resize();
    bool Form_KeyUp(int keyCode, int shift);
    void ShowNoResults();
    void OpenCardThenUnloadMe(const QString& cardId);
    void MyList1_Click();
    void MyList1_DblClick();
    void AddNewWordCmd_Click();
    void LangToolsCMD_Click();
    void searchDBtxt_Change();
    void Unload();

    bool m_firstLayoutDone = false;
};
