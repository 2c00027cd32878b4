#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// Drives the modal dialogs a call opens, one step per dialog in order: each step gets the active modal
// widget once it is of the step's kind and answers it.
class ModalDriver : public QObject {
public:
    using Step = std::function<bool(QWidget*)>; // true when the step handled the widget
    explicit ModalDriver(QList<Step> steps) : m_steps(std::move(steps)) {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(20);
    }
    bool done() const { return m_steps.isEmpty(); }
    QStringList seen; // what the steps noted

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (m_steps.isEmpty() || !modal || (modal == m_last && modal->isVisible()))
            return;
        if (m_steps.first()(modal)) {
            m_last = modal;
            m_steps.removeFirst();
        }
    }
    QList<Step> m_steps;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};

// Types a name into the file dialog and accepts it; notes the name it proposed.
inline ModalDriver::Step typeFileName(const QString& name, QStringList* proposed = nullptr) {
    return [=](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (proposed)
            proposed->append(edit->text());
        edit->setText(name);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    };
}

// Notes the message box's text and answers it with the button.
inline ModalDriver::Step answerQuestion(QMessageBox::StandardButton button, QStringList* texts) {
    return [=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        texts->append(box->text());
        box->button(button)->click();
        return true;
    };
}

// Answers the next popup menu: the item with that text, or Esc when it is empty. Notes where it showed
// and its items' texts up to the one chosen.
inline void answerNextPopup(const QString& itemText, QPoint* shownAt = nullptr, QStringList* items = nullptr) {
    QTimer::singleShot(50, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            answerNextPopup(itemText, shownAt, items);
            return;
        }
        if (shownAt)
            *shownAt = menu->pos();
        for (QAction* action : menu->actions()) {
            if (items)
                items->append(action->text());
            if (!itemText.isEmpty() && action->text() == itemText) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
}
