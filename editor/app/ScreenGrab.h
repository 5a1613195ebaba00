// A screenshot of the running editor for automated checks: VOKO_GRAB_PNG names the picture file.
#pragma once

class QWidget;

namespace ScreenGrab {

// When VOKO_GRAB_PNG is set: once the window has been shown for a moment, the whole screen is saved
// there as PNG and the window is closed.
void ArmFromEnvironment(QWidget& window);

}  // namespace ScreenGrab
