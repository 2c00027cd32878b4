#pragma once

#include <QString>

class NewCMD;

namespace DialogButtons {

// The look of a dialog's main buttons on the window colour: the skin with a bold white 11-point caption,
// a grey frame that turns orange under the pointer.
void Style(NewCMD* button, const QString& name, const QString& caption, qint32 skin);

} // namespace DialogButtons
