/*
 * Wraps a Qt file dialog behind a property-style interface. Callers set the filter, start folder,
 * title, flags and a proposed name, then call ShowOpen or ShowSave, which both run show. show
 * turns the "|"-joined filter into Qt name filters, applies the 1-based filter index and the flag
 * bits, and on acceptance stores the first selected path, marks it chosen and records the filter
 * the user ended on. FileTitle, FilePath and FileExtension read that path only after a choice, and
 * setFileName clears the chosen mark.
 */
#include "controls/cOpenSaveDialog.h"

#include "platform/Paths.h"

#include <QFileDialog>
#include <QFileInfo>

// For "Audio File (*.mp3)|*.mp3;*.wav" the pair gives patterns "*.mp3 *.wav", and the old
// parenthesised part is cut, so the result is "Audio File (*.mp3 *.wav)". The i + 1 < size test
// skips a last description that has no patterns.
QStringList cOpenSaveDialog::QtNameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // The description already names its patterns in parentheses; the dialog reads them from there.
        const int open = description.lastIndexOf(QLatin1Char('('));
        // open > 0 keeps a description that starts with "(" whole.
        if (open > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        result.append(QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return result;
}

void cOpenSaveDialog::Clear() {
    *this = cOpenSaveDialog();
}

QString cOpenSaveDialog::FileTitle() const {
    // Stays empty until the user chooses a file, even when a proposed name was set.
    return m_chosen ? QFileInfo(m_fileName).fileName() : QString();
}

QString cOpenSaveDialog::FilePath() const {
    return m_chosen ? platform::Paths::WithoutTrailingSlash(QFileInfo(m_fileName).path()) : QString();
}

QString cOpenSaveDialog::FileExtension() const {
    if (!m_chosen)
        return QString();
    const QString name = QFileInfo(m_fileName).fileName();
    // Only the name part is searched, so a dot in a folder name never counts: "a.tar.gz" gives
    // "gz", and "README" gives an empty string.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

void cOpenSaveDialog::setInitDir(const QString& folder) {
    m_initDir = platform::Paths::WithTrailingSlash(folder);
}

void cOpenSaveDialog::setFilter(const QString& value) {
    // Only one trailing "|" is dropped.
    m_filter = value.endsWith(QLatin1Char('|')) ? value.left(value.size() - 1) : value;
}

void cOpenSaveDialog::setFlags(qint32 value) {
    if (value >= 0)
        m_flags = value & ~OFN_EXTENSIONDIFFERENT;
}

bool cOpenSaveDialog::ShowOpen(QWidget* owner) {
    return show(owner, true);
}

bool cOpenSaveDialog::ShowSave(QWidget* owner) {
    return show(owner, false);
}

bool cOpenSaveDialog::show(QWidget* owner, bool forOpen) {
    // Reset on every call, so it only describes the latest dialog.
    Canceled = false;
    QFileDialog dialog(owner, m_dialogTitle);
    // Our own dialog rather than the desktop's: the same on every desktop, and it can be driven by tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = QtNameFilters(m_filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex is 1-based: 0 or a value past the list leaves the dialog's first filter
        // selected.
        if (m_filterIndex > 0 && m_filterIndex <= filters.size())
            dialog.selectNameFilter(filters[m_filterIndex - 1]);
    }
    if (!m_initDir.isEmpty())
        dialog.setDirectory(m_initDir);
    if (forOpen) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((m_flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Overwrite confirmation is switched off unless OFN_OVERWRITEPROMPT is set.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_flags & OFN_OVERWRITEPROMPT));
    }
    if (m_chosen)
        dialog.selectFile(m_fileName); // the previous choice, in its own folder
    else if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);

    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        m_fileName = dialog.selectedFiles().first();
        m_chosen = true;
        // indexOf gives -1 when the selected filter is not in the list (for example, no filters),
        // and the old index is then kept.
        const int index = filters.indexOf(dialog.selectedNameFilter());
        m_filterIndex = index < 0 ? m_filterIndex : index + 1;
        return true;
    }
    // Without CancelError, a cancelled dialog leaves Canceled false.
    if (m_cancelError)
        Canceled = true;
    return false;
}
