#pragma once

class QWidget;
class cmd;

// The controls the study screen and the card window share.
namespace StudyButtons {

// A square tool button, 525 twips a side: white, a grey frame that turns orange under the pointer.
cmd* Tool(QWidget* parent, const char* name);

} // namespace StudyButtons
