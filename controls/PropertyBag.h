#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The persisted properties of one own control, saved with its host window's layout.
//
// How every own control uses it (colleagues' controls too):
// - The constructor gives each property its creation value.
// - ReadProperties(bag) loads a saved layout: each property is read in the control's fixed order with
//   its read default (a missing key gives the default; a value that cannot be converted leaves the
//   property as it was). An empty bag therefore loads every read default.
// - WriteProperties(bag) saves in the same order; a value equal to its write default is left out
//   (WriteProperty without a default always writes).
// - Keys are matched without regard to letter case; stored keys are lower case.
// - A setter that changes a persisted property calls PropertyChanged(name), which marks it changed
//   for the next save; Save() writes the layout and clears the marks.
class PropertyBag {
public:
    PropertyBag() = default;
    explicit PropertyBag(const QVariantMap& values);

    // The stored value of name, or readDefault when there is none.
    QVariant ReadProperty(const QString& name, const QVariant& readDefault = QVariant()) const;
    // Reads name into field converted to T; a missing key gives readDefault, a value that cannot be
    // converted leaves field unchanged. Returns whether field was set.
    template <typename T> bool Read(const QString& name, T& field, const T& readDefault) const {
        if (!Contains(name)) {
            field = readDefault;
            return true;
        }
        QVariant value = ReadProperty(name);
        if (!value.isValid() || !value.convert(QMetaType::fromType<T>()))
            return false;
        field = value.value<T>();
        return true;
    }

    // Always stores value.
    void WriteProperty(const QString& name, const QVariant& value);
    // Stores value unless it equals writeDefault (then any stored value of name is removed).
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& writeDefault);

    bool Contains(const QString& name) const;
    void Remove(const QString& name);
    void Clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Stored keys (lower case) in the order they were written.
    QStringList Names() const;
    QVariantMap toVariantMap() const;

private:
    qsizetype IndexOf(const QString& name) const;
    QList<QPair<QString, QVariant>> m_entries;
};

// What a control with persisted properties implements.
class PersistedProperties {
public:
    virtual ~PersistedProperties() = default;
    virtual void ReadProperties(const PropertyBag& bag) = 0;
    virtual void WriteProperties(PropertyBag& bag) const = 0;

    // Writes the layout and forgets the changed marks.
    void Save(PropertyBag& bag) {
        WriteProperties(bag);
        m_changed.clear();
    }
    bool IsPropertyChanged(const QString& name) const { return m_changed.contains(name.toLower()); }
    QStringList ChangedProperties() const;

protected:
    void PropertyChanged(const QString& name) { m_changed.insert(name.toLower()); }

private:
    QSet<QString> m_changed;
};
