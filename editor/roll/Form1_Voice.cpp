// The main window's voice bank commands: the voice set manager, the prefix map editor and the profile.
#include <QAction>
#include <QGuiApplication>

#include "ErrorTrap.h"
#include "Form1.h"
#include "GlobalSettings.h"
#include "OtoSettings.h"
#include "frmVoicesetManager.h"

namespace {

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

const QString kNoVoiceFolder =
    Text(u"音声フォルダが設定されていません。プロジェクトの設定で音声ファイルの場所を設定してください。");

}  // namespace

std::function<bool()> Form1::CtrlKeyDown = [] {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
};

void Form1::ConnectVoiceHandlers() {
    connect(mnEditAlias, &QAction::triggered, this, [this] { mnEditAlias_Click(); });
}

void Form1::mnEditAlias_Click() {
    TrapErrors([this] {
        // Without a voice folder every path would start at the root.
        if (Song.VoiceDir.isEmpty()) {
            MsgBox(kNoVoiceFolder, MsgBoxStyle::Exclamation, {});
            return;
        }
        const QString cacheFolder =
            Song.CacheDir.isEmpty() ? Song.TempFolder + QStringLiteral("\\temp.cache") : Song.CacheDir;
        QString target, target2;
        if (Song.SelStart < Song.NoteCount) {
            const QString lyric = Song.Words.value(Song.SelStart);
            target2 = lyric;
            target = OtoSettings::ApplyPrefixMap(Song.Notes.value(Song.SelStart), lyric);
            if (GlobalSettings::App().CheckVoiceFile && OtoSettings::FindOtoEntry(target).first().isEmpty())
                target = lyric;
        }
        const QString folder = Song.VoiceDir;
        if (frmVoicesetManager::ShowDialog(folder, target, target2, cacheFolder, Song.Tool2, CtrlKeyDown()))
            OtoSettings::LoadOtoIni(folder);
    });
}
