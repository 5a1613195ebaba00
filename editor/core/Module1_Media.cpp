// Module1's media commands: short sounds and media devices by alias.
#include <QFileInfo>

#include "Fs.h"
#include "Media.h"
#include "Module1.h"

namespace Module1 {

namespace {

QString Quoted(const QString& text) { return '"' + text + '"'; }

int Send(const QString& command, QString* answer = nullptr) {
    return Media::Instance().SendString(command, answer);
}

// True when the alias of path is open on a different file.
bool HeldByOther(const QString& alias, const QString& path) {
    const QString held = Media::Instance().FileOf(alias);
    return !held.isEmpty() && held != QFileInfo(Fs::Native(path)).absoluteFilePath();
}

}  // namespace

void PlaySoundAsync(const QString& file) { Media::Instance().PlaySound(file); }

QString MciAlias(const QString& path) {
    const QString name = Fs::FileName(path);
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.left(dot);
}

void MciOpen(const QString& path) {
    const QString alias = MciAlias(path);
    if (HeldByOther(alias, path)) Send("Close " + Quoted(alias));
    // The alias is quoted so that a base name with blanks stays one alias.
    Send("Open " + Quoted(path) + " alias " + Quoted(alias));
}

void MciClose(const QString& path) {
    const QString alias = MciAlias(path);
    if (!HeldByOther(alias, path)) Send("Close " + Quoted(alias));
}

void MciPlay(const QString& path) {
    const QString alias = MciAlias(path);
    if (!HeldByOther(alias, path)) Send("Play " + Quoted(alias));
}

void MciPause(const QString& path) {
    const QString alias = MciAlias(path);
    if (!HeldByOther(alias, path)) Send("Pause " + Quoted(alias));
}

QString MciStatusMode(const QString& path) {
    const QString alias = MciAlias(path);
    QString answer;
    const int error =
        HeldByOther(alias, path) ? Media::ErrNotOpen : Send("Status " + Quoted(alias) + " mode", &answer);
    if (error == Media::Done) return answer;
    const QString text = Media::ErrorString(error);
    return "NG:" + (text.isEmpty() ? QString("Error (文字列が取れません)") : text);
}

}  // namespace Module1
