// What the dialogs call of windows built elsewhere (the voice bank profile, the desktop's folder view); the main window installs them.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace DialogServices {

// The voice bank profile of folder, modal over owner; true when "登録する" was pressed.
using VoicePropertyFn = std::function<bool(QString& folder, QString& name, bool showButtons, QWidget* owner)>;
// Opens a folder with the desktop's file manager.
using OpenFolderFn = std::function<void(const QString& folder)>;

// Empty functions put the defaults back, which say that the window is not available.
void SetVoiceProperty(VoicePropertyFn fn);
void SetOpenFolder(OpenFolderFn fn);

bool ShowVoiceProperty(QString& folder, QString& name, bool showButtons, QWidget* owner);
void OpenFolder(const QString& folder);

}  // namespace DialogServices
