/*
 * Holds a control's saved properties as an ordered list of key and value pairs. Keys are looked up
 * linearly and without regard to case, and new keys are stored in lower case. The list keeps the
 * order in which keys were first written, and Names reports that order.
 */
#include "controls/PropertyBag.h"

#include <algorithm>

// The keys are written in the map's sorted key order, so names that differ only in case collapse
// into one entry, and the last one in that order wins.
PropertyBag::PropertyBag(const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        WriteProperty(it.key(), it.value());
}

qsizetype PropertyBag::IndexOf(const QString& name) const {
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& readDefault) const {
    const qsizetype i = IndexOf(name);
    return i < 0 ? readDefault : m_entries[i].second;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value) {
    const qsizetype i = IndexOf(name);
    // Replacing keeps the entry's place and its stored key.
    if (i >= 0)
        m_entries[i].second = value;
    else
        m_entries.append({name.toLower(), value});
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& writeDefault) {
    // Removing the key on a match keeps default values out of a saved layout, so loading it falls
    // back to the read default.
    if (value == writeDefault) {
        Remove(name);
        return;
    }
    WriteProperty(name, value);
}

bool PropertyBag::Contains(const QString& name) const {
    return IndexOf(name) >= 0;
}

void PropertyBag::Remove(const QString& name) {
    const qsizetype i = IndexOf(name);
    if (i >= 0)
        m_entries.removeAt(i);
}

QStringList PropertyBag::Names() const {
    QStringList names;
    for (const auto& entry : m_entries)
        names.append(entry.first);
    return names;
}

QVariantMap PropertyBag::toVariantMap() const {
    QVariantMap map;
    for (const auto& entry : m_entries)
        map.insert(entry.first, entry.second);
    return map;
}

QStringList PersistedProperties::ChangedProperties() const {
    QStringList names(m_changed.cbegin(), m_changed.cend());
    // Sorted because the set has no order of its own, so callers get a stable list.
    std::sort(names.begin(), names.end());
    return names;
}
