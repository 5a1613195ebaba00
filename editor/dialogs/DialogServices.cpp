// What the dialogs call of windows built elsewhere (the voice bank profile, the desktop's folder view); the main window installs them.
#include "DialogServices.h"

#include "RuntimeError.h"

namespace DialogServices {

namespace {

VoicePropertyFn& VoiceProperty() {
    static VoicePropertyFn fn;
    return fn;
}

OpenFolderFn& Opener() {
    static OpenFolderFn fn;
    return fn;
}

}  // namespace

void SetVoiceProperty(VoicePropertyFn fn) { VoiceProperty() = std::move(fn); }
void SetOpenFolder(OpenFolderFn fn) { Opener() = std::move(fn); }

bool ShowVoiceProperty(QString& folder, QString& name, bool showButtons, QWidget* owner) {
    if (!VoiceProperty())
        throw RuntimeError(ErrInvalidCall, QStringLiteral("音源のプロフィール画面はまだ使えません。"));
    return VoiceProperty()(folder, name, showButtons, owner);
}

void OpenFolder(const QString& folder) {
    if (Opener()) {
        Opener()(folder);
        return;
    }
    throw RuntimeError(ErrInvalidCall, QStringLiteral("フォルダを開く機能はまだ使えません。"));
}

}  // namespace DialogServices
