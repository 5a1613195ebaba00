// The frequency-table batch generation without widgets: the resampler runs for a bank, and the delete
// step that clears every table first.
#include "FreqGenPlan.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include "Fs.h"

namespace FreqGenPlan {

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

bool DeleteTables(const QString& bankFolder, int& count) {
    namespace fs = std::filesystem;
    count = 0;
    if (bankFolder.trimmed().isEmpty() || !Fs::IsDir(bankFolder)) return false;
    const fs::path root(QFile::encodeName(Fs::Native(bankFolder)).toStdString());
    std::error_code error;
    // Links to folders are not followed, so nothing outside the bank is reached.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
    for (; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        const QString name = QFile::decodeName(QByteArray::fromStdString(entry.path().filename().string()));
        if (!name.endsWith(QStringLiteral(".frq"), Qt::CaseInsensitive)) continue;
        if (fs::remove(entry.path(), error)) ++count;
        error.clear();
    }
    return true;
}

}  // namespace FreqGenPlan
