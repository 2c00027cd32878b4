#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// A small keyed table of the program's session state: items kept in the order they were added,
// keys compared with or without letter case as the owner chooses.
class Dictionary {
public:
    explicit Dictionary(Qt::CaseSensitivity keys = Qt::CaseSensitive) : m_keyCase(keys) {}

    // Adds the pair; false (and nothing changes) when the key is present already.
    bool Add(const QString& key, const QVariant& item) {
        const QString k = index(key);
        if (m_positions.contains(k))
            return false;
        m_positions.insert(k, m_keys.size());
        m_keys.append(key);
        m_items.append(item);
        return true;
    }
    bool Exists(const QString& key) const { return m_positions.contains(index(key)); }
    // The item of the key; an invalid QVariant when the key is absent.
    QVariant Item(const QString& key) const {
        const auto it = m_positions.constFind(index(key));
        return it == m_positions.cend() ? QVariant() : m_items.at(*it);
    }
    // Sets the item, adding the key when it is absent.
    void SetItem(const QString& key, const QVariant& item) {
        const auto it = m_positions.constFind(index(key));
        if (it == m_positions.cend())
            Add(key, item);
        else
            m_items[*it] = item;
    }
    // Removes the key; false when it was absent.
    bool Remove(const QString& key) {
        const auto it = m_positions.constFind(index(key));
        if (it == m_positions.cend())
            return false;
        const qsizetype at = *it;
        m_keys.removeAt(at);
        m_items.removeAt(at);
        m_positions.remove(index(key));
        for (auto p = m_positions.begin(); p != m_positions.end(); ++p) {
            if (*p > at)
                --*p;
        }
        return true;
    }
    void RemoveAll() {
        m_positions.clear();
        m_keys.clear();
        m_items.clear();
    }
    qsizetype Count() const { return m_keys.size(); }
    const QList<QString>& Keys() const { return m_keys; }
    const QList<QVariant>& Items() const { return m_items; }
    Qt::CaseSensitivity CompareMode() const { return m_keyCase; }

private:
    QString index(const QString& key) const { return m_keyCase == Qt::CaseSensitive ? key : key.toCaseFolded(); }

    Qt::CaseSensitivity m_keyCase;
    QHash<QString, qsizetype> m_positions;
    QList<QString> m_keys;
    QList<QVariant> m_items;
};
