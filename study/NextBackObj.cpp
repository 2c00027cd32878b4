/*
 * Keeps a back/forward history of card entries with a 1-based position, which is 0 when the
 * history is empty. Every change ends by recomputing BackAbility and NextAbility. Adding an entry
 * never leaves a duplicate: one seen before is moved to the end unless it is the current entry.
 */
#include "study/NextBackObj.h"

#include <algorithm>

QString NextBackObj::current() const {
    return m_position >= 1 && m_position <= m_entries.size() ? m_entries.at(m_position - 1) : QString();
}

void NextBackObj::AddCardToForwardAndBackwardList(const QString& xWord) {
    if (m_entries.isEmpty()) {
        m_entries.append(xWord);
        m_position = 1;
    } else if (m_position >= 1 && m_position <= m_entries.size() && m_entries.at(m_position - 1) == xWord) {
        // Re-shown from the history: it keeps its place and the entries after it stay.
    } else if (m_entries.last() == xWord) {
        m_position = qint32(m_entries.size());
    } else {
        // For example, entries [a,b,c] at position 1: adding b gives [a,c,b] at position 3.
        m_entries.removeOne(xWord);
        m_entries.append(xWord);
        m_position = qint32(m_entries.size());
    }
    NavigationButtonsStatus();
}

void NextBackObj::Clear() {
    m_entries.clear();
    m_position = 0;
    NavigationButtonsStatus();
}

void NextBackObj::RemoveCardFromNavigationList(const QString& xWord) {
    // indexOf returns -1 for a missing entry, which becomes 0 here, so nothing is removed.
    const qint32 index = qint32(m_entries.indexOf(xWord)) + 1;
    if (index > 0) {
        m_entries.removeAt(index - 1);
        // For example, [a,b,c] at position 2: removing a gives [b,c] at position 1. Removing the
        // only entry leaves position 0.
        if (index <= m_position)
            --m_position;
        m_position = std::clamp(m_position, qint32(0), qint32(m_entries.size()));
    }
    NavigationButtonsStatus();
}

QString NextBackObj::BackCMD() {
    QString entry;
    if (!m_entries.isEmpty()) {
        // At position 1, Back stays put and returns the first entry again.
        if (m_position > 1)
            --m_position;
        entry = current();
    }
    NavigationButtonsStatus();
    return entry;
}

QString NextBackObj::NextCmd() {
    QString entry;
    // At the last entry, Next returns an empty string and keeps the position.
    if (!m_entries.isEmpty() && m_position < m_entries.size()) {
        ++m_position;
        entry = current();
    }
    NavigationButtonsStatus();
    return entry;
}

QString NextBackObj::LastItemCmd() {
    QString entry;
    if (!m_entries.isEmpty()) {
        m_position = qint32(m_entries.size());
        entry = current();
    }
    NavigationButtonsStatus();
    return entry;
}

void NextBackObj::NavigationButtonsStatus() {
    BackAbility = !m_entries.isEmpty() && m_position > 1;
    NextAbility = !m_entries.isEmpty() && m_position < m_entries.size();
}
