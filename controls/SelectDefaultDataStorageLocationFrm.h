#pragma once

#include <QDialog>
#include <QString>

class cmd;
class HtmlTextBox;
class NewCMD;
class QLabel;

// The first-start window that chooses the data folder. The main window puts its proposal
// (ProposedDataPath) into BaseMod::DataPath and shows this window modally; it closes only through Ok,
// after the folder exists with its media folder and Setting\DataPath names it. A folder that cannot
// be made or prepared is not accepted: the window says why and stays open.
class SelectDefaultDataStorageLocationFrm : public QDialog {
    Q_OBJECT
public:
    explicit SelectDefaultDataStorageLocationFrm(QWidget* parent = nullptr);
    ~SelectDefaultDataStorageLocationFrm() override;

    // The proposal for a first start: "ZorvekData/" in the user's home folder.
    static QString ProposedDataPath();

    QString NewLocation() const;
    void setNewLocation(const QString& path);

    void BrowseCMD_Click();
    void SaveCMD_Click();

    QLabel* Label1 = nullptr;
    HtmlTextBox* NewLocationTxt = nullptr;
    cmd* BrowseCMD = nullptr;
    NewCMD* SaveCMD = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void failed(const QString& why);
    bool m_closing = false;
};
