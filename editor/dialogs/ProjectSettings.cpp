// The project settings dialog's rules: names written back, the flag filter, the render cache and the voice bank list.
#include "ProjectSettings.h"

#include <QDir>
#include <QRegularExpression>

#include "Fs.h"
#include "Prompts.h"

namespace ProjectSettings {

QString ChosenFolder(const QString& path) {
    // Either separator counts. Example: "C:\a\b.exe" gives "C:\a", and "/x" gives an empty string
    // because the cut is at 0.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : path.left(cut);
}

std::optional<QString> AskToolPath() {
    FileDialogRequest request;
    // Linux tools carry no extension: the first pair lists what may be run.
    request.Filter = QStringLiteral("実行ファイル|*|全てのファイル(*.*)|*.*");
    request.ExecutablesFilter = 1;
    request.Flags = FileDialogFlags::FileMustExist | FileDialogFlags::HideReadOnly | FileDialogFlags::NoChangeDir;
    return Prompts::Current().FileDialog(request);
}

QString OutputName(const QString& text) {
    // Only the last four characters are checked: "song.WAV" stays as it is, and "song" becomes
    // "song.wav".
    if (text.right(4).toLower() == QLatin1String(".wav")) return text;
    return text + QStringLiteral(".wav");
}

QString OtoName(const QString& comboText) {
    // Without a separator the cut is -1, so the whole text is returned.
    const qsizetype cut =
        std::max(comboText.lastIndexOf(QLatin1Char('\\')), comboText.lastIndexOf(QLatin1Char('/')));
    return comboText.mid(cut + 1);
}

QString FilterFlags(const QString& text) {
    // Every listed character is dropped wherever it stands, spaces included: "g-5 B50" becomes
    // "g-5B50".
    static const QString kRemoved = QStringLiteral(" ;:\"<>|&/\\*?%");
    QString out;
    for (QChar c : text)
        if (!kRemoved.contains(c)) out += c;
    return out;
}

bool CacheIsStale(const QString& oldFolder, const QString& newFolder, const QString& oldFlags,
                  const QString& newFlags, const QString& oldTool2, const QString& newTool2) {
    return oldFolder != newFolder || oldFlags != newFlags || oldTool2 != newTool2;
}

QString CacheFolder(const QString& cacheDir, const QString& tempFolder) {
    // An empty cacheDir takes the work folder's temp.cache, joined with a backslash.
    return cacheDir.isEmpty() ? tempFolder + QStringLiteral("\\temp.cache") : cacheDir;
}

namespace {

bool IsCachedRender(const QString& name) {
    // The name must be digits, an underscore, anything, then .wav in any case: "12_a.wav" matches,
    // while "a_12.wav" does not.
    static const QRegularExpression kRender(QStringLiteral("^[0-9]+_.*\\.wav$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return kRender.match(name).hasMatch();
}

// A folder whose files may be deleted: named, and not the root of the file system.
bool IsDeletableFolder(const QString& folder) {
    // A blank name is refused before its path is cleaned, and the folder must also exist as a
    // directory.
    if (folder.trimmed().isEmpty()) return false;
    const QString native = QDir::cleanPath(Fs::Native(folder));
    return native != QLatin1String("/") && !native.isEmpty() && Fs::IsDir(folder);
}

QStringList CachedRenders(const QString& folder) {
    QStringList renders;
    // The list holds bare file names; an undeletable folder yields none, so both callers do
    // nothing there.
    if (!IsDeletableFolder(folder)) return renders;
    for (const QString& name : Fs::List(folder, QStringLiteral("*.wav")))
        if (IsCachedRender(Fs::FileName(name))) renders.append(Fs::FileName(name));
    return renders;
}

}  // namespace

bool HasCachedRenders(const QString& folder) { return !CachedRenders(folder).isEmpty(); }

CacheDeletion DeleteCacheFiles(const QString& folder) {
    CacheDeletion result;
    for (const QString& name : CachedRenders(folder)) {
        // Each file is counted as deleted or failed, and a failure does not stop the rest.
        if (Fs::Remove(folder + QLatin1Char('\\') + name))
            ++result.deleted;
        else
            ++result.failed;
    }
    return result;
}

void VoiceFolders::Fill(const QStringList& voiceList) {
    // Both lists are cleared and filled together, so an index names the same bank in each. Extra
    // tab fields are ignored, and entries without a folder are skipped.
    Names.clear();
    Folders.clear();
    for (const QString& entry : voiceList) {
        if (entry.isEmpty()) continue;
        const QStringList fields = entry.split(QLatin1Char('\t'));
        if (fields.size() < 2) continue;
        Names.append(fields[0]);
        Folders.append(fields[1]);
    }
}

int VoiceFolders::Select(const QString& folder, const QString& name) {
    // The first exact match wins; appending to both lists keeps them in step.
    const qsizetype found = Folders.indexOf(folder);
    if (found >= 0) return int(found);
    Names.append(name.isEmpty() ? folder : name);
    Folders.append(folder);
    return int(Folders.size() - 1);
}

}  // namespace ProjectSettings
