#include "media/DOSOutputs.h"

#include "platform/DoEvents.h"
#include "store/StringMod.h"
#include "store/SystemCodePage.h"

#include <QMessageBox>
#include <QProcess>

void DOSOutputs::ExecuteCommand(const QString& CommandLine) {
    if (!CommandLine.isEmpty())
        m_commandLine = CommandLine;
    if (m_commandLine.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Mnemora"),
                              StringMod::Translate(QStringLiteral("Command Line empty")));
        return;
    }

    QStringList arguments = QProcess::splitCommand(m_commandLine);
    auto* child = new QProcess;
    QProcess& process = *child;
    if (!arguments.isEmpty()) {
        process.setProgram(arguments.takeFirst());
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();
    }
    if (process.program().isEmpty() || !process.waitForStarted(-1)) {
        delete child;
        QMessageBox::critical(nullptr, QStringLiteral("Mnemora"),
                              StringMod::Translate(QStringLiteral("File or command not found")));
        return;
    }

    for (;;) {
        while (process.bytesAvailable() == 0 && process.state() != QProcess::NotRunning) {
            // Returns false only when the child has ended (its last output is then buffered) or on an error.
            if (!process.waitForReadyRead(-1) && process.state() != QProcess::NotRunning)
                break;
        }
        const QByteArray bytes = process.read(256);
        const QString piece = SystemCodePage::decode(bytes);
        emit ReceiveOutputs(piece);
        m_CommandOutputs += QStringLiteral("\r\n") + piece;
        platform::DoEvents();
        if (bytes.isEmpty())
            break;
    }
    // A child that closed its output and runs on is left to run; its process object goes when it ends.
    if (process.state() == QProcess::NotRunning || process.waitForFinished(0))
        delete child;
    else
        connect(child, &QProcess::finished, child, &QObject::deleteLater);
}
