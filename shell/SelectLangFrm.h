#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class CardSetsList;
class NewCMD;
class QLabel;

// Asks the learner for "your language", the translation language of the language tools, and keeps
// it in Settings\UserLang and the language globals. Shown modally at the first start without a
// Parent (it cannot be closed then without a choice), and from the main window with it as Parent.
class SelectLangFrm : public QDialog {
    Q_OBJECT
public:
    // owner: the window it is shown over; parentForm: the main window when opened from there.
    explicit SelectLangFrm(QWidget* owner = nullptr, QWidget* parentForm = nullptr);

    QPointer<QWidget> Parent;
    QString SelectedLangEn() const { return m_SelectedLangEn; }

    void LangList_Click();
    void SaveChangesCmd_Click();
    void SelectCurrentLanguage();

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    CardSetsList* LangList = nullptr;
    NewCMD* SaveChangesCmd = nullptr;

    // The display language that goes with a translation language.
    static QString DisplayLanguageFor(const QString& langEn);
    static QString SelectLanguageWarning();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void warnToSelect();

    QString m_SelectedLangEn;
    bool m_unloading = false;
};
