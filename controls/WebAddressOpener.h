#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

// How the program opens web addresses. The desktop services hand an address to the desktop's
// opener and report success once it has started; the opener reports a missing browser only by its
// exit code. The program's own handler of http and https addresses starts the opener (xdg-open, or
// a browser found on the path) and watches it: when none can be started or the opener soon fails,
// the learner sees the address to copy instead of a click that does nothing.
namespace WebAddressOpener {

// Makes the handler the desktop services' one for http and https (the program's start); Uninstall
// gives them back to the desktop.
void Install();
void Uninstall();

// Opens the address through the desktop services; the message about a missing browser goes over
// the owner's window.
void Open(QWidget* owner, const QUrl& url);

// Says that no browser could be opened and shows the address, selectable, without waiting for the
// message to be closed.
void ShowAddressToOpen(QWidget* owner, const QString& address);

class Handler : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url);
};

} // namespace WebAddressOpener
