// Project file paths: kinds by extension, the cache folder, and the portable forms kept in song scripts.
#include "ProjectPaths.h"

#include <algorithm>

#include "AppPaths.h"
#include "GlobalSettings.h"
#include "VoiceBanks.h"

namespace ProjectPaths {

namespace {

const QString kHome = QStringLiteral("%HOME%");
const QString kVoice = QStringLiteral("%VOICE%");

bool IsSeparator(QChar c) { return c == u'\\' || c == u'/'; }

qsizetype LastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

// Where the file name's extension starts, or -1.
qsizetype ExtensionStart(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > LastSeparator(path) ? dot : -1;
}

// path is folder itself or lies below it. A bare prefix is not enough: "/opt/prog2" is not inside
// "/opt/prog", and cutting it there would store a path that reads back as another.
bool IsInside(const QString& path, const QString& folder) {
    if (folder.isEmpty() || !path.startsWith(folder)) return false;
    return path.size() == folder.size() || IsSeparator(folder.back()) || IsSeparator(path[folder.size()]);
}

// The rest of a path below folder, without the separator after folder.
QString Below(const QString& path, const QString& folder) {
    return path.mid(IsSeparator(folder.back()) ? folder.size() : folder.size() + 1);
}

}  // namespace

QString WithoutEnclosingQuotes(const QString& path) {
    if (path.size() > 1 && path.startsWith(u'"') && path.endsWith(u'"')) return path.mid(1, path.size() - 2);
    return path;
}

QString Extension(const QString& path) {
    const qsizetype dot = ExtensionStart(path);
    return dot < 0 ? QString() : path.mid(dot).toLower();
}

bool HasExtension(const QString& path, const QString& ext) { return Extension(path) == ext.toLower(); }

QString WithExtension(const QString& path, const QString& ext) {
    return HasExtension(path, ext) ? path : path + ext;
}

QString WithoutExtension(const QString& path) {
    const qsizetype dot = ExtensionStart(path);
    return dot < 0 ? path : path.left(dot);
}

QString FolderPart(const QString& path) { return path.left(LastSeparator(path) + 1); }

QString CacheFolderFor(const QString& projectPath) {
    if (projectPath.isEmpty()) return {};
    const QString folder = FolderPart(projectPath);
    // "^" is the batch interpreter's escape character in the folder's old home; names stay free of it.
    return folder + WithoutExtension(projectPath).mid(folder.size()).remove(u'^') + QStringLiteral(".cache");
}

QString Shown(const QString& path) { return QString(path).replace(u'\\', u'/'); }

bool IsAbsolute(const QString& path) {
    return path.startsWith(QStringLiteral("\\\\")) || path.contains(QStringLiteral(":\\")) ||
           path.startsWith(u'/');
}

PathContext CurrentContext() {
    PathContext c;
    c.programFolder = AppPaths::ProgramFolder();
    const QString& root = GlobalSettings::App().VoiceRoot;
    c.voiceRoot = root.isEmpty() ? c.programFolder + QStringLiteral("/voice/") : root + u'/';
    c.home = AppPaths::HomeFolder();
    c.voiceList = VoiceBanks::VoiceList();
    return c;
}

QString ExpandVoiceDir(const QString& stored, const PathContext& c) {
    // No voice folder stays none; it is not the program folder.
    if (stored.isEmpty()) return {};
    if (stored.startsWith(u'*')) {
        const QString name = stored.mid(1);
        for (const QString& entry : c.voiceList) {
            const QStringList f = entry.split(u'\t');
            if (f.value(0) == name) return f.value(1);
        }
        return name;
    }
    if (stored.startsWith(kHome)) return QString(stored).replace(kHome, c.home);
    if (stored.startsWith(kVoice)) return QString(stored).replace(kVoice, c.voiceRoot);
    if (!IsAbsolute(stored)) return c.programFolder + u'/' + stored;
    return stored;
}

QString StoreVoiceDir(const QString& voiceDir, const PathContext& c) {
    QString stored;
    if (IsInside(voiceDir, c.home)) {
        stored = kHome + voiceDir.mid(c.home.size());
    } else if (!c.voiceRoot.isEmpty() && voiceDir.startsWith(c.voiceRoot)) {
        stored = kVoice + voiceDir.mid(c.voiceRoot.size());
    } else if (voiceDir.size() > c.programFolder.size() && IsInside(voiceDir, c.programFolder)) {
        stored = Below(voiceDir, c.programFolder);
    } else {
        // A bank name stands for the folder only when it names no other.
        QString name;
        int matches = 0;
        for (const QString& entry : c.voiceList) {
            const QStringList f = entry.split(u'\t');
            if (f.value(1) == voiceDir) {
                name = f.value(0);
                ++matches;
            }
        }
        stored = matches == 1 ? u'*' + name : voiceDir;
    }
    if (IsInside(stored, c.programFolder)) stored = Below(stored, c.programFolder);
    return stored;
}

QString ExpandToolPath(const QString& stored, const PathContext& c) {
    return IsAbsolute(stored) ? stored : c.programFolder + u'/' + stored;
}

QString StoreToolPath(const QString& path, const PathContext& c) {
    return IsInside(path, c.programFolder) ? Below(path, c.programFolder) : path;
}

QString ExpandInProjectFolder(const QString& stored, const QString& projectPath) {
    const QString folder = FolderPart(projectPath);
    return folder.isEmpty() || IsAbsolute(stored) ? stored : folder + stored;
}

QString StoreInProjectFolder(const QString& path, const QString& projectPath) {
    const QString folder = FolderPart(projectPath);
    return !folder.isEmpty() && path.startsWith(folder) ? path.mid(folder.size()) : path;
}

}  // namespace ProjectPaths
