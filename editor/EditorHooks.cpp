/*
 * Keeps one recording-window handler, empty until something assigns it.
 */
#include "editor/EditorHooks.h"

namespace EditorHooks {

RecordingWindowOpener& OpenRecordingWindow() {
    static RecordingWindowOpener opener;
    return opener;
}

} // namespace EditorHooks
