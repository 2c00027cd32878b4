#pragma once

#include <QDialog>
#include <QString>

class cmd;
class HtmlTextBox;
class NewCMD;
class QLabel;

// The window that points the program at a data folder moved elsewhere ("ZorvekData"). Ok with another
// folder switches BaseMod's paths, prepares the media folder, stores Setting\DataPath and sets
// ReloadAllCardSetsAfterChangingDataFolderLocation; the main window then reopens the card database
// (ChangeDataFolder does both).
class SelectDataFolderPathFrm : public QDialog {
    Q_OBJECT
public:
    explicit SelectDataFolderPathFrm(QWidget* parent = nullptr);

    // Shows the window modally over owner; when the data folder was changed, closes the card database
    // and opens the one of the new folder, and returns true (the card-set lists must be filled again).
    static bool ChangeDataFolder(QWidget* owner);

    // Folders that can never hold the data folder: the system's own.
    static bool IsSystemFolder(const QString& path);

    // True after Ok changed the data folder.
    bool ReloadAllCardSetsAfterChangingDataFolderLocation = false;

    QString StartLocation() const { return m_StartLocation; }
    QString NewLocation() const;
    void setNewLocation(const QString& path);

    void BrowseCMD_Click();
    void SaveCMD_Click();
    void CancelCmd_Click();

    cmd* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    HtmlTextBox* NewLocationTxt = nullptr;
    cmd* BrowseCMD = nullptr;
    NewCMD* SaveCMD = nullptr;
    NewCMD* CancelCmd = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_StartLocation;
};
