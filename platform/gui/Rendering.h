#pragma once

class QWidget;

namespace platform::Rendering {

// Before the application object: on a display whose OpenGL is drawn by the processor (an X server
// without direct rendering, as a virtual or remote display has, or LIBGL_ALWAYS_SOFTWARE), the OpenGL
// context that the browser engine shares with its pages is put off until the first page
// (BeforeFirstPage) instead of being made with the application object: making it loads the software
// renderer, a few tenths of a second before any window shows, and most starts show no page before the
// main window's list. With a graphics card nothing changes. Call once, first thing in main.
void BeforeApplication();

// Chooses how the program's pages are composed into its windows, before the first page is made:
// where OpenGL can only be drawn by the processor, the pages are composed without OpenGL, which costs
// a fraction of the processor time of an OpenGL emulated in software; with a graphics card nothing
// changes. A choice the user made in the environment (QT_QUICK_BACKEND, QSG_RHI_BACKEND) stands. Call
// once, after the application object.
void ChooseForDisplay();

// For a window that takes its first page after it is shown: gives it, before its first show, the kind
// of native window that composing pages into it needs. Otherwise the first page makes the toolkit
// replace the shown window's native window, which the window manager takes for a new window: a
// maximised window is no longer maximised and may reach past the screen. Call once per window.
void PrepareForPages(QWidget* window);

// Makes the shared OpenGL context that BeforeApplication put off, once; the engine needs it valid
// before its first page. Does nothing where it was made with the application object.
void BeforeFirstPage();

} // namespace platform::Rendering
