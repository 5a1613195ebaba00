// Asks once before a render runs a program that a project names but the user never chose.
#include "ToolConsent.h"

#include <QDir>
#include <QFileInfo>

#include "AppPaths.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "WindowHost.h"

namespace {

// A directory does not count: the path must be a regular file with execute permission.
bool IsProgramFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The folder counts, not where a link in it points: what the program folder holds was put there on purpose.
bool InProgramFolder(const QString& file) {
    // An empty canonical path, as for a missing program folder, makes no file count as lying in
    // it.
    const QString programFolder = QFileInfo(AppPaths::ProgramFolder()).canonicalFilePath();
    return !programFolder.isEmpty() &&
           QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath() == programFolder;
}

}  // namespace

QString ToolConsent::Resolve(const QString& tool, const QString& runFolder) {
    QStringList names{tool};
    // The name is tried as given first, then without ".exe"; whether it is bare is decided on the
    // name as given.
    if (tool.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) names << tool.chopped(4);
    const bool bare = !tool.contains(u'/') && !tool.contains(u'\\');
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        // Only a leading slash or backslash counts as absolute here; other names are joined to
        // runFolder when one is set.
        const bool absolute = name.startsWith(u'/') || name.startsWith(u'\\');
        const QString here = Fs::Native(absolute || runFolder.isEmpty() ? name : runFolder + u'\\' + name);
        // The result is cleaned and absolute, so one file reached through "." or ".." parts gives
        // one key in confirmed_.
        if (IsProgramFile(here)) return QDir::cleanPath(QFileInfo(here).absoluteFilePath());
        if (bare) {
            const QString beside = QDir(AppPaths::ProgramFolder()).filePath(name);
            if (IsProgramFile(beside)) return QDir::cleanPath(QFileInfo(beside).absoluteFilePath());
        }
    }
    return {};
}

bool ToolConsent::Confirm(const QStringList& tools, const QString& runFolder, WindowHost& host) {
    const AppSettings& app = GlobalSettings::App();
    for (const QString& tool : tools) {
        // Tools are matched to the settings by their exact text, before any resolving.
        if (tool == app.Tool1Path || tool == app.Tool2Path) continue;
        const QString file = Resolve(tool, runFolder);
        if (file.isEmpty() || InProgramFolder(file) || confirmed_.contains(file)) continue;
        const QString question =
            QStringLiteral("このプロジェクトは次のプログラムを実行します。\n\n") + file +
            QStringLiteral("\n\n信頼できるプログラムの場合だけ実行してください。実行しますか？");
        // No is the default button, so Enter declines.
        const int style = MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation | MsgBoxStyle::DefaultButton2;
        // A No stops at once; Yes answers already given for earlier tools in the list stay
        // recorded.
        if (host.MsgBox(question, style, {}) != MsgBoxAnswer::Yes) return false;
        // The answer is kept for this object's life, so later renders run this file without asking
        // again.
        confirmed_.insert(file);
    }
    return true;
}
