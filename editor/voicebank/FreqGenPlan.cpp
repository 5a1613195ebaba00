// The frequency-table batch generation without widgets: the resampler runs for a bank, and the delete
// step that clears every table first.
#include "FreqGenPlan.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include "FileNames.h"
#include "Fs.h"
#include "ProjectPaths.h"
#include "SampleFiles.h"

namespace FreqGenPlan {

// Builds one argument list per .wav and then .aiff file, in the bank folder and then each folder
// directly under it; the walk goes one level deep. Every list has the same fixed arguments apart
// from the sample path. The flag text gains a leading G when every table is to be made anew rather
// than only the missing ones.
QList<QStringList> Runs(const QString& bankFolder, const QString& tool2Path, bool onlyMissing) {
    const QString flags = onlyMissing ? QStringLiteral("N0") : QStringLiteral("GN0");
    QList<QStringList> runs;
    const auto add = [&](const QString& folder) {
        for (const QString& pattern : {QStringLiteral("*.wav"), QStringLiteral("*.aiff")})
            for (const QString& name : Fs::List(folder, pattern))
                runs.append({tool2Path, folder + u'\\' + name, QStringLiteral("nul"), QStringLiteral("100"),
                             QStringLiteral("100"), flags, QStringLiteral("50")});
    };
    add(bankFolder);
    for (const QString& sub : Fs::List(bankFolder, QStringLiteral("*"), true)) add(bankFolder + u'\\' + sub);
    return runs;
}

// count is reset first, so it reads 0 after a false result. The answer is false only for a blank
// name or a path that is not a folder; failed removals still give true.
bool DeleteTables(const QString& bankFolder, int& count) {
    namespace fs = std::filesystem;
    count = 0;
    if (bankFolder.trimmed().isEmpty() || !Fs::IsDir(bankFolder)) return false;
    const fs::path root(FileNames::ForSystem(Fs::Native(bankFolder)).toStdString());
    std::error_code error;
    // Links to folders are not followed, so nothing outside the bank is reached.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
    // The loop ends at the first iteration error. Errors from the checks and the removal are
    // cleared at the bottom, so one failed file does not stop the rest.
    for (; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        // Links are skipped even when they point to a regular file.
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        const QString name = QFile::decodeName(QByteArray::fromStdString(entry.path().filename().string()));
        if (!name.endsWith(QStringLiteral(".frq"), Qt::CaseInsensitive)) continue;
        // Only removals that report success are counted.
        if (fs::remove(entry.path(), error)) ++count;
        error.clear();
    }
    return true;
}

// Records the table's name, whether it exists and when it was modified, before the run, for
// TableMade to compare against.
TableBefore TableOf(const QString& samplePath) {
    TableBefore before;
    before.table = SampleFiles::FrqTableName(samplePath);
    before.existed = !before.table.isEmpty() && Fs::IsFile(before.table);
    if (before.existed) before.modified = Fs::Modified(before.table);
    return before;
}

bool TableMade(const TableBefore& before, int exitCode, bool anew) {
    if (exitCode != 0) return false;
    // A sample whose table has no name is judged by the run's end alone.
    if (before.table.isEmpty()) return true;
    if (!Fs::IsFile(before.table)) return false;
    // Without anew, or when there was no table before, the table's existence after the run is
    // enough. When a table existed and anew is asked, its modification time must have changed.
    return !anew || !before.existed || Fs::Modified(before.table) != before.modified;
}

QString EndMessage(int made, const QStringList& failed, bool stopped) {
    // For example, 12 failed samples list the first 10, followed by "...".
    constexpr int kNamed = 10;
    QString text = stopped ? QString::fromUtf16(u"周波数表の生成を中止しました。")
                           : QString::fromUtf16(u"周波数表の生成が終了しました。");
    text += QString::fromUtf16(u"\n作成した周波数表: ") + QString::number(made) +
            QString::fromUtf16(u"\n失敗した実行: ") + QString::number(failed.size());
    if (!failed.isEmpty()) {
        text += QString::fromUtf16(u"\n\n失敗した原音:");
        for (const QString& sample : failed.mid(0, kNamed)) text += u'\n' + ProjectPaths::Shown(sample);
        if (failed.size() > kNamed) text += QStringLiteral("\n...");
    }
    return text;
}

}  // namespace FreqGenPlan
