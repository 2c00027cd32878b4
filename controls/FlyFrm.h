#pragma once

#include <QString>
#include <QWidget>

class cmd;

// The word-selection fly-out bar: two buttons next to a word the learner selected on the study screen,
// one searching the cards for it, one looking it up in the language tools. It never takes the focus.
// Showing, placing and closing it belong to the card editor; the bar exists (FormsModule::FlyFrmOpen)
// until it is closed, and a closed bar deletes itself.
class FlyFrm : public QWidget {
    Q_OBJECT
public:
    explicit FlyFrm(QWidget* owner = nullptr);
    ~FlyFrm() override;

    QString searchtxt; // the selected text, set before the bar is shown

    cmd* SearchCardCMD = nullptr;
    cmd* LangToolsCMD = nullptr;

    // Each closes the bar first, then runs its command with the text.
    void SearchCardCMD_Click();
    void LangToolsCMD_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
};
