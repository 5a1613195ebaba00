// Project file paths: kinds by extension, the cache folder, and the portable forms kept in song scripts.
#pragma once

#include <QString>
#include <QStringList>

namespace ProjectPaths {

// A path given in one pair of enclosing double quotes without them; a quote at one end only stays.
QString WithoutEnclosingQuotes(const QString& path);

// The file name's own extension from its last "." on, lower-cased; empty when the file name has no
// "." (a "." in a folder name never counts).
QString Extension(const QString& path);

// Whether the file name ends with ext (".vos", ".wsq", ...) in any letter case. Every project kind
// is told apart by this one rule.
bool HasExtension(const QString& path, const QString& ext);

// path as it is when its file name ends with ext in any letter case, else with ext appended: a name
// such as "ver1.5" or "song.mp3" still gets it.
QString WithExtension(const QString& path, const QString& ext);

// The path without its file name's own extension.
QString WithoutExtension(const QString& path);

// The path up to and including its last "\" or "/"; empty without one.
QString FolderPart(const QString& path);

// The render cache folder of a project file: the file name's extension replaced by ".cache" (or
// ".cache" appended when it has none), every "^" dropped from the file name. Opening, saving,
// rendering and the cache clean-up all take it from here.
QString CacheFolderFor(const QString& projectPath);

// A path as a message shows it: every "\" written as "/", as the file system names it. Files that keep
// paths (song scripts, batches) keep their own form.
QString Shown(const QString& path);

// A path that names a share ("\\"), a drive (":\") or starts at the root ("/").
bool IsAbsolute(const QString& path);

// What the stored forms are relative to.
struct PathContext {
    QString programFolder;  // without a trailing separator
    QString voiceRoot;      // with its trailing separator
    QString home;           // the user's home folder
    QStringList voiceList;  // VoiceListEntry texts: name TAB folder ...
};

// The context of the running editor: program folder, the VoiceRoot setting (else the program
// folder's "voice" folder), HOME and the current voice list.
PathContext CurrentContext();

// Stored forms of the voice folder: "%HOME%" or "%VOICE%" and the rest, a path relative to the
// program folder, or "*" and a bank name.
QString ExpandVoiceDir(const QString& stored, const PathContext& c);
QString StoreVoiceDir(const QString& voiceDir, const PathContext& c);

// Tool paths are stored relative to the program folder when they lie inside it.
QString ExpandToolPath(const QString& stored, const PathContext& c);
QString StoreToolPath(const QString& path, const PathContext& c);

// The output file (and cache folder) are stored relative to the project's folder when they lie in it.
QString ExpandInProjectFolder(const QString& stored, const QString& projectPath);
QString StoreInProjectFolder(const QString& path, const QString& projectPath);

}  // namespace ProjectPaths
