#pragma once

#include "controls/PropertyBag.h"

#include <QString>
#include <QWidget>

class CardSetsList;
class cmd;

// The card-set picker of the card windows and the move dialog: a "Create new card set" button and,
// in its drop-down kind, a close button above a card-set list (every set in rank order, optionally
// without AvoidID). The host reads ChoosenListID and SelectedListName, mostly when DblClick is raised.
//
// ListType 0 is the drop-down kind: a release of a mouse button on a row already chooses. Any other
// kind only selects on a click and chooses on a double-click or Enter; 2 disables the create button.
// ListType is applied when the saved properties are read; assigning it later only stores it.
//
// The host's handler of DblClick may hide the picker or close its window: windows go with
// deleteLater, and the picker ends the report safely even when it and its list are gone.
class SelectListCtl : public QWidget, public PersistedProperties {
    Q_OBJECT
public:
    explicit SelectListCtl(QWidget* parent = nullptr);
    ~SelectListCtl() override;

    qint32 AvoidID = -1;
    qint32 ChoosenListID = -1;
    QString SelectedListName;

    qint32 ListType() const { return m_ListType; }
    void setListType(qint32 value);
    void hideAddNewDeckButton();
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool value);
    QWidget* hwnd() { return this; }

    // Reloads every card set from the card database, leaving AvoidID out; nothing is selected then.
    void loadit();
    void MoveUp();
    void MoveDown();
    void GotoLastItem();
    void GotoFirstItem();
    void SelectListByID(qint32 id);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // True only while DblClick is being raised.
    bool Busy() const { return m_busy; }

    CardSetsList* CardSetList = nullptr;
    cmd* AddNewDeck = nullptr;
    cmd* CloseCmd = nullptr;

signals:
    void DblClick();
    void LoseFocus();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReadSelection();
    void ReportChoice();
    void AddNewDeck_Click();
    void CloseCmd_Click();
    void ApplyListType();
    void Layout();
    void FocusChanged(QWidget* old, QWidget* now);

    qint32 m_ListType = 0;
    bool m_busy = false;
};
