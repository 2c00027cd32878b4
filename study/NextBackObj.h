#pragma once

#include <QStringList>

// The study screen's history of the cards shown in one session: card IDs as text, each at most once,
// in the order they were first shown or last re-added, with the position of the card on screen
// (1-based; 0 names no entry). Adding while on an earlier entry keeps the later ones and appends.
// IDs are compared as exact text. No operation reads outside the list.
class NextBackObj {
public:
    // An entry stands before the current position.
    bool BackAbility = false;
    // An entry stands after the current position.
    bool NextAbility = false;

    // Records that this card is now shown: it becomes the current entry.
    void AddCardToForwardAndBackwardList(const QString& xWord);
    void Clear();
    // Drops the card's entry, if any; the position keeps naming the entry it named, or the one before a
    // removed current entry.
    void RemoveCardFromNavigationList(const QString& xWord);
    // One entry back (never before the first) and that entry; "" when there is none.
    QString BackCMD();
    // One entry forward and that entry; "" (not moving) on the last entry or an empty list.
    QString NextCmd();
    // The last entry, which becomes the current one; "" for an empty list.
    QString LastItemCmd();
    // Recomputes BackAbility and NextAbility from the list and the position.
    void NavigationButtonsStatus();

    const QStringList& Entries() const { return m_entries; }
    qint32 CurrentPosition() const { return m_position; }

private:
    // The entry at the position, "" when the position names none.
    QString current() const;

    QStringList m_entries;
    qint32 m_position = 0;
};
