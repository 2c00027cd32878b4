#pragma once

// The balloon notices a window shows at its notificationLBL, as the tests read them.

#include "controls/HelpFrm.h"

#include <QString>
#include <QWidget>

struct Notice {
    QString text;
    int timeout = -1;
};

// The notice shown at the form's notificationLBL, if one was asked for; the balloon is then ended.
inline Notice TakeNotice(QWidget* form) {
    HelpFrm* balloon = HelpFrm::instance();
    Notice notice;
    if (balloon->ParentHWND == form && balloon->m_ctlHWND &&
        balloon->m_ctlHWND->objectName() == QLatin1String("notificationLBL") && balloon->isShownAtOnce() &&
        balloon->Auto) {
        notice.text = balloon->tipText();
        notice.timeout = balloon->TimeOutTimer.interval();
    }
    balloon->cancelshow();
    return notice;
}
