// Connects the widget-free core to its windows: the running window and form localisation.
#pragma once

class QWidget;

namespace WindowServices {

// Called once by the main window when it loads: the core's running window becomes frmShowRunning
// owned by mainWindow, and translation files are applied to Qt forms by object name.
void Install(QWidget* mainWindow);

}  // namespace WindowServices
