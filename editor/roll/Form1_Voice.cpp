// The main window's voice bank commands: the voice set manager, the prefix map editor and the profile.
#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>

#include "DialogServices.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "GlobalSettings.h"
#include "OtoSettings.h"
#include "frmPrefixmap.h"
#include "frmVoiceProperty.h"
#include "frmVoicesetManager.h"

namespace {

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

const QString kNoVoiceFolder =
    Text(u"音声フォルダが設定されていません。プロジェクトの設定で音声ファイルの場所を設定してください。");

// Runs a handler when the watched label is clicked.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), onClick_(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) onClick_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

std::function<bool()> Form1::CtrlKeyDown = [] {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
};

void Form1::ConnectVoiceHandlers() {
    connect(mnEditAlias, &QAction::triggered, this, [this] { mnEditAlias_Click(); });
    connect(mnEditPrefixmap, &QAction::triggered, this, [this] { mnEditPrefixmap_Click(); });
    lblVoice->installEventFilter(new ClickFilter(lblVoice, [this] { lblVoice_Click(); }));
    // The project settings dialog shows the profile through here.
    DialogServices::SetVoiceProperty([](QString& folder, QString& name, bool showButtons, QWidget* owner) {
        return frmVoiceProperty::ShowDialog(folder, name, showButtons, owner);
    });
}

void Form1::mnEditPrefixmap_Click() {
    // Without a voice folder the map would be looked for at the root.
    if (Song.VoiceDir.isEmpty()) {
        MsgBox(kNoVoiceFolder, MsgBoxStyle::Exclamation, {});
        return;
    }
    QString folder = Song.VoiceDir;
    if (frmPrefixmap::ShowDialog(folder, this)) OtoSettings::LoadPrefixMap(folder);
}

void Form1::lblVoice_Click() {
    QString folder = Song.VoiceDir, name = lblVoice->text();
    bool showButtons = false;
    frmVoiceProperty::ShowDialog(folder, name, showButtons, this);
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
