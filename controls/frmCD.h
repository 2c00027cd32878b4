#pragma once

#include <QDialog>
#include <QString>

// The host of the file and colour dialogs: a window of no size, shown modally, that runs its dialog
// when it is shown, leaves the answer in FormsModule::DialogResult and closes. The answer is the chosen
// path or "" for a file dialog, and the colour (0x00BBGGRR) as decimal text or "-1" for the colour dialog.
class frmCD : public QDialog {
    Q_OBJECT
public:
    explicit frmCD(QWidget* parent = nullptr);

    QString PreInput;            // colour dialog: the initial colour as decimal text
    bool ForColorDialog = false; // true: the colour dialog; false: a file dialog
    bool ForOpen = false;        // file dialog: true open, false save
    QString xDialogTitle;        // file dialog title
    QString xFileName;           // save dialog: proposed file name without extension
    QString xFilter;             // "Description (*.ext)|*.ext|..."

    // Runs the open or save dialog; the chosen path, or "" when cancelled. A save gets the filter's
    // extension added when the chosen name lacks it, and asks before it replaces an existing file.
    QString browseFileToOpenSave();

    // The extension named by the first "(*.ext)" of a filter, without the dot; "" when there is none.
    static QString FilterExtension(const QString& filter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Activate();
    bool m_activated = false;
};
