#pragma once

namespace platform::Rendering {

// Chooses how the program's pages are composed into its windows, before the first page is made:
// where OpenGL can only be drawn by the processor (an X server without direct rendering, as a
// virtual display or a remote one has, or LIBGL_ALWAYS_SOFTWARE), the pages are composed without
// OpenGL, which costs a fraction of the processor time of an OpenGL emulated in software; with a
// graphics card nothing changes. A choice the user made in the environment (QT_QUICK_BACKEND,
// QSG_RHI_BACKEND) stands. Call once, after the application object.
void ChooseForDisplay();

} // namespace platform::Rendering
