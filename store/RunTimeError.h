#pragma once

#include <QString>
#include <stdexcept>

// An error that the card store's helpers pass on to their caller instead of handling it: a
// conversion that cannot be made, a file that cannot be read or written, a missing resource.
// The number follows the classic run-time error numbers (5 invalid call, 6 overflow, 13 type
// mismatch, 53 file not found, 75 path/file access error) so callers can tell the kinds apart.
class RunTimeError : public std::runtime_error {
public:
    RunTimeError(qint32 number, const QString& source, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_source(source),
          m_description(description) {}

    qint32 number() const { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

private:
    qint32 m_number;
    QString m_source;
    QString m_description;
};
