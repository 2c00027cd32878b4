/*
 * Hosts a modal, zero-size tool window that runs either the colour chooser or the open/save file
 * dialog once it is shown, writes the answer into FormsModule::DialogResult and then accepts
 * itself. Callers set the public fields before they show it. The constructor clears DialogResult,
 * so a window closed before its dialog ran leaves it empty. showEvent defers Form_Activate through
 * a zero-delay timer so the dialog runs after the window is on screen, and m_activated keeps a
 * second show from running it again.
 */
#include "controls/frmCD.h"

#include "controls/ControlsLog.h"
#include "controls/FileDialogFolders.h"
#include "controls/FormsModule.h"
#include "controls/cOpenSaveDialog.h"
#include "controls/mCommon.h"
#include "platform/Caught.h"
#include "store/StringMod.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

frmCD::frmCD(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmCD"));
    FormsModule::DialogResult.clear();
    setFixedSize(0, 0);
}

void frmCD::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, &frmCD::Form_Activate);
    }
}

void frmCD::Form_Activate() {
    if (ForColorDialog) {
        // The leading number of the text, 0 when it has none.
        const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("^\\s*([-+]?\\d+)")).match(PreInput);
        // For example, PreInput " 255abc" gives 255, and "abc" gives 0.
        const qint32 initial = number.hasMatch() ? static_cast<qint32>(number.captured(1).toLongLong()) : 0;
        // A cancelled colour dialog returns -1, which becomes the text "-1".
        FormsModule::DialogResult = QString::number(mCommon::ChooseColorDialog(this, false, initial));
    } else {
        FormsModule::DialogResult = browseFileToOpenSave();
    }
    // Closes the host whatever the dialog answered; the caller reads the answer from DialogResult.
    accept();
}

QString frmCD::FilterExtension(const QString& filter) {
    const int open = filter.indexOf(QStringLiteral("(*"));
    if (open < 0)
        return QString();
    // Skips the three characters "(*."; for "Audio (*.mp3;*.wav)" open is 6 and start is 9, giving
    // "mp3;*.wav" before the split.
    const int start = open + 3;
    const int end = filter.indexOf(QLatin1Char(')'), start);
    // Also covers a missing ')', where indexOf returns -1.
    if (end < start)
        return QString();
    // A list of patterns gives its first extension.
    return filter.mid(start, end - start).section(QLatin1Char(';'), 0, 0);
}

QString frmCD::browseFileToOpenSave() {
    try {
        cOpenSaveDialog dialog;
        dialog.setFilter(xFilter);
        dialog.setDialogTitle(xDialogTitle);
        dialog.setCancelError(true);
        dialog.setFlags(cOpenSaveDialog::OFN_FILEMUSTEXIST);
        const QString kind = FileDialogFolders::KindOf(xFilter);
        dialog.setInitDir(FileDialogFolders::StartFolder(kind));

        QString extension;
        // A save with a name proposes it with the filter's extension, so "deck" with "(*.mnemora)"
        // becomes "deck.mnemora".
        if (xFileName.isEmpty() || ForOpen) {
            dialog.setFileName(QString());
        } else {
            extension = FilterExtension(xFilter);
            dialog.setFileName(xFileName + QLatin1Char('.') + extension);
        }

        // Repeats until a path is accepted or the user cancels; answering No reopens the save
        // dialog on the same folder and name.
        for (;;) {
            const bool chosen = ForOpen ? dialog.ShowOpen(this) : dialog.ShowSave(this);
            if (!chosen || dialog.Canceled)
                return QString();
            QString result = dialog.FileName();
            FileDialogFolders::Remember(kind, result);
            if (ForOpen)
                return result;
            // "song.MP3" already has the extension.
            if (!extension.isEmpty() && extension.compare(dialog.FileExtension(), Qt::CaseInsensitive) != 0)
                result += QLatin1Char('.') + extension;
            // The question is asked about the file that will really be written.
            if (!QFileInfo::exists(result))
                return result;
            const auto answer = QMessageBox::question(
                this, xDialogTitle,
                StringMod::Translate(QStringLiteral("%1 already exists.\nDo you want to replace it?"))
                    .arg(QFileInfo(result).fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer == QMessageBox::Yes)
                return result;
            dialog.setInitDir(QFileInfo(result).path());
            dialog.setFileName(QFileInfo(result).fileName());
        }
    } catch (...) {
        // Any exception is logged and reads as a cancel.
        platform::LogCaught(lcControls(), Q_FUNC_INFO);
        return QString();
    }
}
