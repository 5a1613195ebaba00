// The render cache: removing cached note renders, and the clean-up policies run at shut-down.
#include "RenderCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "FileNames.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "NoteConv.h"
#include "ToolTemporaries.h"
#include "modFileMap.h"

namespace RenderCache {

namespace {

QString PathIn(const QString& folder, const QString& name) { return folder + u'\\' + name; }

// The ordinary files of folder matching pattern, as a "*.*" listing shows them.
QStringList Files(const QString& folder, const QString& pattern = QStringLiteral("*.*")) {
    QStringList names = Fs::List(folder, pattern);
    names.removeIf([](const QString& name) { return name.startsWith(u'.'); });
    return names;
}

// Deletes the files of folder whose name matches, and what killed tools left half written for names
// of the pattern.
void DeleteWhere(const QString& folder, const QString& pattern,
                 const std::function<bool(const QString&)>& matches = {}) {
    // The listing below skips names that begin with ".", so the stale temporaries of this pattern
    // are dealt with here first.
    ToolTemporaries::DropStale(folder, pattern);
    for (const QString& name : Files(folder, pattern)) {
        // With no predicate given, every listed file matching the pattern is removed.
        if (!matches || matches(name)) Fs::Remove(PathIn(folder, name));
    }
}

// Cache names write a sample's subfolder separators as underscores, so a sample "a\b" is looked
// for as "a_b".
QString Key(QString name) { return name.replace(u'\\', u'_'); }

}  // namespace

QString DefaultCacheFolder() { return modFileMap::TempFolder() + QStringLiteral("\\temp.cache"); }

QString CacheFolderOf(const QString& folder) { return folder.isEmpty() ? DefaultCacheFolder() : folder; }

void DeleteNoteCache(const QString& folder, qint32 index) {
    DeleteWhere(CacheFolderOf(folder), QString::number(index) + QStringLiteral("_*.wav"));
}

void DeleteSampleCache(const QString& folder, const QString& sample) {
    const QString key = Key(sample);
    DeleteWhere(CacheFolderOf(folder), QStringLiteral("*.*"), [&](const QString& name) {
        // The "_key_" case finds the sample after the leading note index, as in "3_a_b_<note
        // name>_<length>.wav" for key "a_b". The starts-with case finds names that begin with the
        // key itself.
        return name.contains(u'_' + key + u'_') || name.startsWith(key + u'_');
    });
}

void DeleteLyricPitchCache(const QString& folder, const QString& lyric, qint32 noteNumber) {
    // The prefix is the lyric key, the note's name from NoteConv, then an underscore, so one lyric
    // at one pitch matches across every length.
    const QString start = Key(lyric) + u'_' + NoteConv::NoteNumberToName(noteNumber) + u'_';
    DeleteWhere(CacheFolderOf(folder), QStringLiteral("*.*"),
                [&](const QString& name) { return name.startsWith(start); });
}

void DeleteCacheWavs(const QString& folder) {
    // Unlike the delete functions above, an empty folder does nothing here; it does not fall back
    // to the default folder.
    if (!folder.isEmpty()) DeleteWhere(folder, QStringLiteral("*.wav"));
}

void DeleteOldCache(const QString& folder) {
    if (folder.isEmpty()) return;
    // Days are turned into milliseconds in 64 bits: 7 days gives 604,800,000 ms before now.
    const QDateTime cutoff = QDateTime::currentDateTime().addMSecs(
        -qint64(GlobalSettings::App().CacheDeleteInterval) * 86'400'000);
    DeleteWhere(folder, QStringLiteral("*.*"),
                [&](const QString& name) { return Fs::Modified(PathIn(folder, name)) < cutoff; });
}

void TrimCacheSize(const QString& folder) {
    // Megabytes become bytes, so 100 gives 104,857,600. A limit of zero or below turns trimming
    // off.
    const qint64 limit = qint64(GlobalSettings::App().CacheDeleteSize) * 1'048'576;
    if (folder.isEmpty() || limit <= 0) return;
    struct Item {
        qint64 written;  // seconds: files of one second go by name
        QString path;
        qint64 size;
    };
    ToolTemporaries::DropStale(folder, QStringLiteral("*"));
    std::vector<Item> items;
    qint64 total = 0;
    for (const QString& name : Files(folder)) {
        const QString path = PathIn(folder, name);
        // A size that cannot be read, given as negative, counts as 0 toward the total.
        const qint64 size = std::max<qint64>(Fs::Size(path), 0);
        items.push_back({Fs::Modified(path).toSecsSinceEpoch(), path, size});
        total += size;
    }
    if (total <= limit) return;
    // The stable sort keeps the listing's order among files stamped in the same second.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.written < b.written; });
    for (const Item& item : items) {
        Fs::Remove(item.path);
        total -= item.size;
        // Deleting stops as soon as the total is strictly below the limit. With a limit of 100 and
        // a total of 130, removing 20 leaves 110, so deleting goes on; removing 15 more leaves 95,
        // and it stops.
        if (total < limit) break;
    }
}

void ClearCacheDir(const QString& cacheDir) {
    const QString folder = CacheFolderOf(cacheDir);
    // A project may name any folder as its cache: only note renders go, and never from a root.
    const QString bare = QString(folder).replace(u'\\', u'/');
    // A folder made only of separators, such as "\" or "//", is treated as a root and left alone.
    if (bare.isEmpty() || bare.count(u'/') == bare.size()) return;
    DeleteWhere(folder, QStringLiteral("*_*.wav"), [](const QString& name) {
        // Only names whose part before the first "_" is all digits go. "12_a.wav" is removed,
        // while "x_1.wav" and "_a.wav" stay.
        const QString index = name.section(u'_', 0, 0);
        return !index.isEmpty() &&
               std::all_of(index.begin(), index.end(), [](QChar c) { return c.isDigit(); });
    });
}

bool IsWholeRender(const QString& path) {
    // Plain system calls: a render looks at every cached note before it starts.
    const int fd = ::open(FileNames::ForSystem(Fs::Native(path)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char header[44];
    struct stat info {};
    const bool read =
        ::pread(fd, header, sizeof header, 0) == qint64(sizeof header) && ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!read || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVEfmt ", 8) != 0 ||
        std::memcmp(header + 36, "data", 4) != 0) {
        return false;
    }
    const auto le32 = [&](int at) { return qFromLittleEndian<quint32>(header + at); };
    // The RIFF size at byte 4 must equal the data size at byte 40 plus 36, and the file must be
    // the data size plus 44 bytes. Data of 1000 bytes means a RIFF size of 1036 and a file of 1044
    // bytes.
    return le32(4) == le32(40) + 36 && qint64(le32(40)) + 44 == qint64(info.st_size);
}

QStringList DropDamagedRenders(const QStringList& files) {
    QStringList whole;
    for (const QString& file : files) {
        if (IsWholeRender(file)) {
            whole << file;
        } else if (Fs::IsFile(file)) {
            Fs::Remove(file);
        }
    }
    return whole;
}

void DropRendersSince(const QStringList& files, const QDateTime& since) {
    // Some file systems stamp with a coarser clock than the one that read since.
    const QDateTime from = since.addSecs(-2);
    for (const QString& file : files) {
        if (Fs::IsFile(file) && Fs::Modified(file) >= from) Fs::Remove(file);
    }
}

void CleanProjectCache(const QString& cacheDir) {
    if (cacheDir.isEmpty()) return;
    const AppSettings& app = GlobalSettings::App();
    // Only the first policy that is on runs, so with on-unload set, the size and date settings are
    // ignored.
    if (app.CacheDeleteOnUnload) {
        DeleteCacheWavs(cacheDir);
    } else if (app.CacheDeleteBySize) {
        TrimCacheSize(cacheDir);
    } else if (app.CacheDeleteByDate && app.CacheDeleteInterval > 0) {
        DeleteOldCache(cacheDir);
    }
}

}  // namespace RenderCache
