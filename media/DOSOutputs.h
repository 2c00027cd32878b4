#pragma once

#include <QObject>
#include <QString>

// Runs a command line (the program and its arguments split as a command line splits them, never through
// a shell) with its output and error joined, and reads everything it writes in pieces of at most 256
// bytes until it has ended, reporting each piece and collecting them all. Window events run between the
// pieces. Text comes as bytes of the system code page.
class DOSOutputs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Stores the command line for the next ExecuteCommand.
    void setCommandLine(const QString& DOSCommand) { m_commandLine = DOSCommand; }

    // Runs CommandLine, or the stored one when it is empty. Each piece is reported by ReceiveOutputs and
    // appended to m_CommandOutputs after CR LF; the read that finds the end reports an empty piece.
    // An empty command line or a program that cannot start is told in a message box.
    void ExecuteCommand(const QString& CommandLine = QString());

    // Everything collected; never cleared, so it grows across runs.
    QString m_CommandOutputs;

signals:
    void ReceiveOutputs(const QString& CommandOutputs);

private:
    QString m_commandLine;
};
