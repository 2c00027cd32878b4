#pragma once

#include "browse/VirtualRowList.h"

namespace platform {
class Recordset;
}

// The card-set list of the main window (ListType 2: every card set in rank order with its status
// icon and a gear), of the card-set picker (3: the same sets with a round selection mark) and the
// translation-language list (0: the languages of lang.db with the mark).
//
// The list works on its own copy of the rows. Hosts change the card database first and then mirror
// the change through the members below; only the two rank moves write the card database themselves.
class CardSetsList : public VirtualRowList {
    Q_OBJECT
public:
    explicit CardSetsList(QWidget* parent = nullptr);

    // Loads the card sets from the card database (ListType 2 and 3); ListType 0 shows its rows again.
    void ReloadSets();
    // Loads the languages from a recordset of LangNamesT rows (ListType 0).
    void SetRSOnlyForSelectLangType(const platform::Recordset& XRS);
    // Appends a card set to the copy; it stays last until the next reload.
    void AddNew(qint32 NewCardSetID, const QString& xName);
    // Swap the selected card set's rank with the one above / below, in the copy and in the card
    // database; a move the database refuses leaves both as they were.
    void MoveCardSetUp();
    void MoveCardSetDown();
    void UpdateSelectedCardSetName(const QString& newName);
    // Sets a card set's has-work flag in the copy and refreshes its row's status.
    void UpdateSuspended4ItemByValue(qint32 xValue, bool xOthers);
    void removeDownloadLink(qint32 xValue);
    void RemoveElementByValue(qint32 xVAl);
    void RemoveSelectedItems();
    // The name of the first card set in list order that has cards to study now; empty when none.
    QString GetOneUnfinishedSetName();

    static constexpr int kFilledMark = 24;
    static constexpr int kEmptyMark = 25;
    static constexpr int kGear = 27;
    static constexpr int kDownload = 29;
    static constexpr int kStudyNow = 30;
    static constexpr int kNothingNow = 31;

protected:
    void FillRow(int index) override;
    void SettleTemplateRow() override;
    Picture SelectionMark(bool checked) const override;
    // Home and End select the first and the last card set, however long the list.
    void KeyDownExtra(int KeyCode, int Shift) override;

private:
    void MoveCardSet(int step);
    void RemovalRefresh();
    // The status icon of the current record (ListType 2).
    Picture StatusIcon() const;
};
