// The editor's other half still to come: the paste routes, the front text watch, the edit commands and
// the toolbar's commands. Until they are built each member here has no effect and gives its neutral
// answer (empty texts, False, flag 2).

#include "editor/NewEditor.h"

void NewEditor::pasteOnBack() {}

qint16 NewEditor::UndoFlag() {
    return 2;
}

qint16 NewEditor::RedoFlag() {
    return 2;
}

qint16 NewEditor::cutFlag() {
    return 2;
}

qint16 NewEditor::copyFlag() {
    return 2;
}

qint16 NewEditor::deleteFlag() {
    return 2;
}

qint16 NewEditor::selectAllFlag() {
    return 2;
}

qint16 NewEditor::pasteFlag() {
    return 2;
}

void NewEditor::AutoFitFrontHeightTimer_Timer() {}

void NewEditor::CursorTimer_Timer() {}

bool NewEditor::CheckMaxLegth() {
    return true;
}

void NewEditor::FitFrontHeight() {}

void NewEditor::pasteOnFront() {}

void NewEditor::selectAll() {}

void NewEditor::CreateDisplayMainMenu() {}

void NewEditor::ToggleToolbar() {}

void NewEditor::FSize_Click() {}

void NewEditor::FontColorCMD_Click() {}

void NewEditor::ToolbarFrame_MouseDown(qint16, qint16, float, float) {}

void NewEditor::undo() {}

void NewEditor::redo() {}

void NewEditor::cut() {}

void NewEditor::copy() {}

void NewEditor::Delete() {}
