#pragma once

#include <QString>
#include <QWidget>

// The open and save file dialogs. The filter is a list of description and pattern pairs joined by "|"
// ("Audio File (*.mp3)|*.mp3"); patterns within a pair are separated by ";".
class cOpenSaveDialog {
public:
    static constexpr qint32 OFN_OVERWRITEPROMPT = 0x2;
    static constexpr qint32 OFN_EXTENSIONDIFFERENT = 0x400;
    static constexpr qint32 OFN_PATHMUSTEXIST = 0x800;
    static constexpr qint32 OFN_FILEMUSTEXIST = 0x1000;

    // True when a file was chosen. Cancelled: false, and Canceled is set when CancelError is.
    bool ShowOpen(QWidget* owner);
    bool ShowSave(QWidget* owner);
    void Clear();

    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool value) { m_cancelError = value; }
    // The chosen path (after a choice) or the proposed name.
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& value) {
        m_fileName = value;
        m_chosen = false;
    }
    QString FileTitle() const;     // the chosen name without its folder
    QString FilePath() const;      // the chosen file's folder without its final "/"
    QString FileExtension() const; // the chosen file's extension without the dot
    QString InitDir() const { return m_initDir; }
    void setInitDir(const QString& folder);
    QString DialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString& value) { m_dialogTitle = value; }
    QString Filter() const { return m_filter; }
    void setFilter(const QString& value);
    qint32 Flags() const { return m_flags; }
    void setFlags(qint32 value); // a negative value is ignored; OFN_EXTENSIONDIFFERENT is never kept
    qint32 FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(qint32 value) { m_filterIndex = value < 0 ? 0 : value; }

    bool Canceled = false;

    // The filter in the form the file dialog takes: one "Description (patterns)" entry a line.
    static QStringList QtNameFilters(const QString& filter);

private:
    bool show(QWidget* owner, bool forOpen);

    bool m_cancelError = false;
    bool m_chosen = false;
    QString m_fileName;
    QString m_initDir;
    QString m_dialogTitle;
    QString m_filter;
    qint32 m_flags = 0;
    qint32 m_filterIndex = 0;
};
