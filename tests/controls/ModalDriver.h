#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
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
