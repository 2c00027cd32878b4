// The editor's other half: reading and writing the card, inserting content, the paste routes, the front
// text watch, the edit commands and the toolbar's commands. Until they are built each member here has
// no effect and gives its neutral answer (empty texts, False, flag 2).

#include "editor/NewEditor.h"

bool NewEditor::InsertEditorData(const QString&, bool) {
    return false;
}

QString NewEditor::GetSelectedText() {
    return QString();
}

QString NewEditor::getSelectionHtml() {
    return QString();
}

bool NewEditor::isthereSelection() {
    return false;
}

void NewEditor::CardBackVisibility(bool) {}

void NewEditor::CardFrontVisibility(bool) {}

void NewEditor::toolbarVisible(bool) {}

void NewEditor::toggleReadOnly(bool) {}

void NewEditor::SelectAllBack() {}

QString NewEditor::getFrontData() {
    return QString();
}

void NewEditor::setFrontData(const QString&) {}

QString NewEditor::getBackData() {
    return QString();
}

void NewEditor::setBackData(const QString&) {}

void NewEditor::ClearSelection() {}

void NewEditor::FocusBackElement() {}

void NewEditor::FocusFrontElement() {}

void NewEditor::scrolltop0() {}

void NewEditor::insert_picture_file() {}

void NewEditor::insert_audio_file() {}

void NewEditor::insert_video_file() {}

void NewEditor::insert_record_file() {}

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
