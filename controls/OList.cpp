/*
 * A binary search over entries 0 to m_last finds a key or the sorted slot where it belongs;
 * setItem shifts the tail up one place to insert there.
 */
#include "controls/OList.h"

#include <algorithm>

qint32 OList::FindKey(qint32 key, qint32& insertAt) const {
    qint32 low = 0;
    qint32 high = m_last;
    qint32 mid = 0;
    while (high >= low) {
        mid = (low + high) / 2;
        // Compared, not subtracted: keys far apart would overflow a difference.
        const qint32 atMid = m_entries[mid].key;
        if (atMid < key) {
            low = mid + 1;
        } else if (atMid > key) {
            high = mid - 1;
        } else {
            insertAt = mid;
            return mid;
        }
    }
    // The loop ends with low = high + 1; when the last step moved low past mid, the key is above
    // mid. With keys {10, 20}, 25 gives 2 and 15 gives 1; an empty table gives 0.
    insertAt = (low != mid) ? mid + 1 : mid;
    return -1;
}

qint32 OList::Item(qint32 key, bool /*Update*/) const {
    qint32 insertAt = 0;
    const qint32 found = FindKey(key, insertAt);
    // Update is ignored; an absent key reads as 0, the same as a stored 0.
    return found < 0 ? 0 : m_entries[found].value;
}

void OList::setItem(qint32 key, bool Update, qint32 value) {
    qint32 insertAt = 0;
    const qint32 found = FindKey(key, insertAt);
    if (found >= 0) {
        if (Update)
            m_entries[found].value = value;
        return;
    }
    if (m_last + 1 >= Capacity)
        return; // full: the table never grows
    // Moves entries insertAt to m_last up one slot, freeing insertAt.
    if (m_last >= 0 && insertAt <= m_last)
        std::move_backward(m_entries.begin() + insertAt, m_entries.begin() + m_last + 1,
                           m_entries.begin() + m_last + 2);
    ++m_last;
    m_entries[insertAt] = {key, value};
}

QVariant OList::ItemByIndex(qint32 Index) const {
    if (Index < 0 || Index > m_last)
        return {};
    return QVariant::fromValue<qint32>(m_entries[Index].value);
}

qint32 OList::KeyToIndex(qint32 key) const {
    qint32 insertAt = 0;
    return FindKey(key, insertAt);
}
