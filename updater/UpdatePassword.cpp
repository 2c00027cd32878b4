#include "updater/UpdatePassword.h"

namespace UpdaterFrmMod {

QString Updates7ZPassword() {
    // Character codes rather than a literal, so the text is not lying in the program file as one string.
    static const ushort codes[] = {77, 110, 69, 117, 112, 68, 56, 35, 113, 76, 119, 52, 86, 114};
    QString password;
    for (const ushort code : codes)
        password.append(QChar(code));
    return password;
}

} // namespace UpdaterFrmMod
