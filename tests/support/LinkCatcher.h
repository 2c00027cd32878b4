#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace testsupport {

// Catches what the program opens in the default browser (http and https) while it lives.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    LinkCatcher();
    ~LinkCatcher() override;
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace testsupport
