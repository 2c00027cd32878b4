#pragma once

#include <QVariant>
#include <QtGlobal>
#include <array>

// A sorted table of up to 257 unique 32-bit keys with 32-bit values (the colour reduction's
// working table). Entries 0 to Last() are in ascending key order.
class OList {
public:
    static constexpr int Capacity = 257;

    // The value stored for key, 0 when it is absent.
    qint32 Item(qint32 key, bool Update = false) const;
    // Stores value for key: an absent key is inserted at its sorted place; a present one is
    // overwritten only when Update is true.
    void setItem(qint32 key, bool Update, qint32 value);
    qint32 Last() const { return m_last; }
    void Clear() { m_last = -1; }
    // The value at a sorted position; an invalid variant when Index is outside 0 to Last().
    QVariant ItemByIndex(qint32 Index) const;
    // The position of key, -1 when it is absent.
    qint32 KeyToIndex(qint32 key) const;

private:
    // Position of key or -1, and where it would be inserted.
    qint32 FindKey(qint32 key, qint32& insertAt) const;

    struct Entry {
        qint32 key = 0;
        qint32 value = 0;
    };
    std::array<Entry, Capacity> m_entries{};
    qint32 m_last = -1;
};
