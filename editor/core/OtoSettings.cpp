// The voice bank index (oto.ini of a bank and its sub-folders), its prefix map and the lyric helpers.
#include "OtoSettings.h"

#include <QHash>

#include "Conventions.h"
#include "ErrorTrap.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "NoteConv.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "TextFile.h"
#include "modFileMap.h"

namespace OtoSettings {

namespace {

const QChar kTab = '\t';

// One shared index: byKey holds numbers into entries and prefixIndex holds row numbers into
// prefixMap, so each pair is valid only together.
struct VoiceIndex {
    QStringList entries{QString()};
    // Entry numbers by file name and by alias, in load order. Unbounded, unlike a fixed table,
    // so no entry of a large bank is dropped.
    QHash<QString, QList<int>> byKey;
    QList<PrefixMapEntry> prefixMap{PrefixMapEntry{}};
    QList<int> prefixIndex{0};
    bool prefixLoaded = false;
};

VoiceIndex& Index() {
    static VoiceIndex index;
    return index;
}

QStringList SevenFields(const QString& entry) {
    // Pads or cuts to exactly seven fields, so fields[0] to fields[6] can be read for any entry,
    // even an empty one.
    QStringList fields = entry.split(kTab);
    fields.resize(OtoFieldCount);
    return fields;
}

void ReadOtoIni(const QString& path, const QString& filePrefix) {
    VoiceIndex& index = Index();
    for (const QString& line : TextFile::ReadAnsiLines(path)) {
        if (line.isEmpty()) continue;
        // Lines are "file=values"; a line without "=" or with more than one is skipped.
        const QStringList sides = line.split('=');
        if (sides.size() != 2) continue;
        const QString file = filePrefix + sides[0];
        const int n = int(index.entries.size());
        // A file with nothing after "=" is stored without a TAB and not filed in byKey, so
        // FindOtoEntry never returns it; GetFileAlias still does.
        if (sides[1].isEmpty()) {
            index.entries.append(file);
            continue;
        }
        const QStringList values = sides[1].split(',');
        // For "a.wav=あ,0,100" the entry is "a.wav<TAB>あ<TAB>0<TAB>100", filed under "a.wav" and
        // "あ".
        index.entries.append(file + kTab + values.join(kTab));
        index.byKey[file].append(n);
        // The alias is filed only when non-empty and different from the file, so no entry is
        // listed twice under one key.
        if (!values[0].isEmpty() && values[0] != file) index.byKey[values[0]].append(n);
    }
}

void LoadBankFolder(const QString& folder, const QString& filePrefix) {
    const QString ini = folder + "\\oto.ini";
    // An oto.ini alone supplies the folder's entries; without one, .wav files are listed, and
    // .aiff files only when there is no .wav.
    if (Fs::IsFile(ini)) {
        ReadOtoIni(ini, filePrefix);
        return;
    }
    QStringList files = Fs::List(folder, "*.wav");
    if (files.isEmpty()) files = Fs::List(folder, "*.aiff");
    // These entries are "file<TAB>" with no alias and are not filed in byKey.
    for (const QString& file : files) Index().entries.append(filePrefix + file + kTab);
}

// The first entry filed under key that satisfies matches, or -1.
template <typename Pred>
int FirstEntry(const QString& key, Pred matches) {
    const VoiceIndex& index = Index();
    const auto it = index.byKey.constFind(key);
    if (it == index.byKey.constEnd()) return -1;
    for (int n : *it) {
        if (matches(index.entries[n])) return n;
    }
    return -1;
}

QString AfterLast(const QString& text, QChar mark) { return text.mid(text.lastIndexOf(mark) + 1); }

bool EndsInSample(const QString& name) {
    const QString lower = name.toLower();
    return lower.endsWith(".wav") || lower.endsWith(".aiff");
}

// The prefix map must have been loaded (or reset) before lyrics can be mapped.
bool PrefixMapReady() {
    // prefixLoaded is set only by ResetVoiceIndex and LoadPrefixMap; before either, the error is
    // shown and callers return "".
    if (Index().prefixLoaded) return true;
    ErrorTrap::ShowError(RuntimeError(ErrSubscript).Description(),
                         QStringLiteral("プリフィックスが読み込まれていません"));
    return false;
}

qint32 NoteOfKey(const QString& key) {
    try {
        return NoteConv::NoteNameToNumber(key);
    } catch (const RuntimeError&) {
        return -1;  // an octave too large for a note is no note name
    }
}

}  // namespace

const QStringList& OtoEntries() { return Index().entries; }

void ResetVoiceIndex() {
    VoiceIndex& index = Index();
    index.entries = QStringList{QString()};
    index.byKey.clear();
    index.prefixMap = {PrefixMapEntry{}};
    index.prefixIndex = {0};
    index.prefixLoaded = true;
}

void LoadOtoIni(const QString& folder) {
    VoiceIndex& index = Index();
    // Only the entries and byKey are cleared; the prefix map stays, and entry numbers start at 0
    // without the leading empty entry.
    index.entries.clear();
    index.byKey.clear();
    if (folder.isEmpty()) return;  // no bank; "\oto.ini" would name the file system root
    LoadBankFolder(folder, QString());
    for (const QString& sub : Fs::List(folder, "*", true)) LoadBankFolder(folder + "\\" + sub, sub + "\\");
}

QStringList FindOtoEntry(QString& key) {
    if (key.isEmpty()) return SevenFields(QString());
    // The TABs on both sides make the alias match a whole field, so "あ" does not match "あい".
    const QString byAlias = kTab + key + kTab;
    int n = FirstEntry(key, [&](const QString& e) { return e.contains(byAlias); });
    for (const char* ext : {".wav", ".aiff"}) {
        if (n >= 0) break;
        const QString file = key + ext;
        // The TAB after the name means the file field must equal key plus the extension exactly.
        n = FirstEntry(file, [&](const QString& e) { return e.startsWith(file + kTab); });
    }
    if (n < 0) return SevenFields(QString());
    QStringList fields = SevenFields(Index().entries[n]);
    // On a hit key becomes the file field; for "sub\a.wav" it becomes "sub\a".
    key = fields[0];
    if (key.endsWith(".wav", Qt::CaseSensitive)) {
        key.chop(4);
    } else if (key.endsWith(".aiff", Qt::CaseSensitive)) {
        key.chop(5);
    }
    return fields;
}

QString GetFileAlias(const QString& name) {
    const QString wav = name + ".wav", aiff = name + ".aiff";
    // The file is compared in place: the sound list asks this of every sample of a bank.
    const auto isFile = [](const QString& entry, const QString& file) {
        // entry.size() == file.size() covers entries that are only a file name, stored without a
        // TAB.
        return entry.startsWith(file) && (entry.size() == file.size() || entry[file.size()] == kTab);
    };
    for (const QString& entry : Index().entries) {
        if (!isFile(entry, wav) && !isFile(entry, aiff)) continue;
        const QString alias = SevenFields(entry)[1];
        return alias.isEmpty() ? name : alias;
    }
    return name;
}

QStringList ListVoiceFiles(const QString& folder) {
    QStringList files;
    if (folder.isEmpty()) return files;
    for (const QString& name : Fs::List(folder, "*")) {
        // Top-level names are filtered by a case-insensitive extension test; sub-folders use the
        // two patterns, so a sub-folder's .wav files come before its .aiff files.
        if (EndsInSample(name)) files.append(name);
    }
    for (const QString& sub : Fs::List(folder, "*", true)) {
        const QString path = folder + "\\" + sub;
        for (const char* pattern : {"*.wav", "*.aiff"}) {
            for (const QString& name : Fs::List(path, pattern)) files.append(sub + "\\" + name);
        }
    }
    return files;
}

QStringList GetOtoPreOverlap(int noteNumber, const QString& lyric, float& pre, float& overlap) {
    QString alias = ApplyPrefixMap(noteNumber, lyric);
    QStringList fields = FindOtoEntry(alias);
    // With CheckVoiceFile set, a miss on the mapped alias falls back to looking up the lyric
    // itself.
    if (fields[0].isEmpty() && GlobalSettings::App().CheckVoiceFile) {
        QString bare = lyric;
        fields = FindOtoEntry(bare);
    }
    pre = float(Conventions::Val(fields[5]));
    overlap = float(Conventions::Val(fields[6]));
    return fields;
}

void GetNotePreOverlap(const QString& record, int noteNumber, const QString& lyric, float& pre,
                       float& overlap) {
    if (NoteMan::IsRest(lyric)) {
        pre = 0;
        overlap = 0;
        return;
    }
    // Field 0 is split at ":": "80:20" gives both parts, while "80:" or "80" gives only pre, so
    // the bank supplies the missing part.
    const QStringList parts = record.section(kTab, 0, 0).split(':');
    const QString prePart = parts.value(0), overlapPart = parts.value(1);
    if (prePart.isEmpty() || overlapPart.isEmpty()) GetOtoPreOverlap(noteNumber, lyric, pre, overlap);
    if (!prePart.isEmpty()) pre = float(Conventions::Val(prePart));
    if (!overlapPart.isEmpty()) overlap = float(Conventions::Val(overlapPart));
}

const QList<PrefixMapEntry>& PrefixMap() { return Index().prefixMap; }

const QList<int>& PrefixMapIndex() { return Index().prefixIndex; }

int LoadPrefixMap(const QString& folder) {
    VoiceIndex& index = Index();
    // The map is marked loaded and cleared before the file is read, so a missing file still leaves
    // a ready, empty map.
    index.prefixLoaded = true;
    index.prefixIndex = {0};
    index.prefixMap = {PrefixMapEntry{}};
    const QString path = folder + "\\prefix.map";
    if (folder.isEmpty() || !Fs::IsFile(path)) return 0;
    QList<PrefixMapEntry> rows;
    for (const QString& line : TextFile::ReadAnsiLines(path)) {
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(kTab);
        const qint32 note = NoteOfKey(fields[0]);
        if (note >= 0) {
            if (note >= index.prefixIndex.size()) index.prefixIndex.resize(note + 1, 0);
            // Stored as row number + 1 so that 0 means none: a third row keyed "C4" sets
            // prefixIndex[36] = 3, which is read back as prefixMap[2].
            index.prefixIndex[note] = int(rows.size()) + 1;
        }
        rows.append(PrefixMapEntry{fields.value(0), fields.value(1), fields.value(2)});
    }
    if (!rows.isEmpty()) index.prefixMap = rows;
    return int(rows.size());
}

QString ApplyPrefixMap(int noteNumber, const QString& lyric) {
    if (!PrefixMapReady()) return {};
    // A leading "?" bypasses the map: "?あ" gives "あ", and a lone "?" gives "。".
    if (lyric.startsWith('?')) return lyric.size() == 1 ? QStringLiteral("。") : lyric.mid(1);
    const VoiceIndex& index = Index();
    const int row =
        noteNumber >= 0 && noteNumber < index.prefixIndex.size() ? index.prefixIndex[noteNumber] : 0;
    if (row == 0) return lyric;
    const PrefixMapEntry& entry = index.prefixMap[row - 1];
    return entry.prefix + lyric + entry.suffix;
}

QString StripPrefixMap(int noteNumber, const QString& alias) {
    if (!PrefixMapReady()) return {};
    // Rows are compared by their key text with the sharp-only note name, and the first row with
    // that name is used.
    const QString key = NoteConv::NoteNumberToName(noteNumber);
    for (const PrefixMapEntry& row : Index().prefixMap) {
        if (row.key != key) continue;
        QString name = alias, result = alias;
        if (!row.prefix.isEmpty()) {
            // A prefix present at the start is removed; otherwise the result is "?" + alias, which
            // the suffix step may replace.
            if (name.startsWith(row.prefix)) {
                name.remove(0, row.prefix.size());
                result = name;
            } else {
                result = "?" + name;
            }
        }
        if (!row.suffix.isEmpty()) {
            // A suffix not found, or found only at position 0, gives "?" + name; otherwise name
            // loses as many end characters as the suffix has.
            if (name.lastIndexOf(row.suffix) <= 0) {
                result = "?" + name;
            } else {
                name.chop(row.suffix.size());
                result = name;
            }
        }
        return result;
    }
    return alias;
}

QString GetFirstMora(const QString& lyric) {
    QString rest = lyric.startsWith('?') ? lyric.mid(1) : lyric;
    // Only the last path part, and of that the last blank-separated word, remain, and a "?" there
    // is skipped: "- きゃう" gives "きゃ".
    rest = AfterLast(AfterLast(rest, '\\'), ' ');
    const int start = rest.startsWith('?') ? 1 : 0;
    if (start >= rest.size()) return {};
    return rest.mid(start, NoteMan::MoraLength(rest, start));
}

QString ReduceToFirstMora(const QString& lyric) {
    QString reduced, rest = lyric;
    if (rest.startsWith('?')) {
        reduced = "?";
        rest.remove(0, 1);
    }
    // Backslash first, then blank: "x\a きゃう" keeps "x\" and "a " and reduces "きゃう" to "きゃ", giving
    // "x\a きゃ".
    for (QChar mark : {QChar('\\'), QChar(' ')}) {
        const qsizetype cut = rest.lastIndexOf(mark) + 1;
        reduced += rest.left(cut);
        rest.remove(0, cut);
    }
    return reduced + rest.left(NoteMan::MoraLength(rest, 0));
}

QStringList ListSameMoraAliases(const QString& lyric) {
    QStringList aliases;
    const QString mora = GetFirstMora(AfterLast(lyric, ' '));
    if (mora.isEmpty()) return aliases;
    // A one-character mora must not be the start of a longer mora ("か" is not "かゃ").
    const auto wholeMora = [&](const QString& word) { return NoteMan::MoraLength(word, 0) == mora.size(); };
    for (const QString& entry : Index().entries) {
        const QStringList fields = SevenFields(entry);
        const QString word = AfterLast(fields[1], ' ');
        const QString file = AfterLast(fields[0], '\\');
        // The alias's last word is checked first; the file name is tried only when that word does
        // not start with the mora.
        if (word.startsWith(mora)) {
            if (wholeMora(word)) aliases.append(fields[1]);
        } else if (file.startsWith(mora) && wholeMora(file)) {
            aliases.append(fields[0].toLower().remove(".wav"));
        }
    }
    return aliases;
}

QString FindCacheFile(const QString& cacheFolder, int noteIndex, const QString& lyric, int noteNumber) {
    const QString folder = cacheFolder.isEmpty() ? modFileMap::TempFolder() + "\\temp.cache" : cacheFolder;
    const QString word = lyric.startsWith('?') ? lyric.mid(1) : lyric;
    const QString number = QString::number(noteIndex);
    const QString noteName = NoteConv::NoteNumberToName(noteNumber);
    // Names from lyrics are compared with the listed file names as plain text, so wildcard
    // characters and path parts in a lyric cannot widen the search or leave the folder.
    const QStringList files = Fs::List(folder, number + "_*.wav");
    const auto find = [&](const QString& name) -> QString {
        const QString head = number + "_" + name + "_" + noteName + "_";
        for (const QString& file : files) {
            // A match starts with "index_name_note_" in any case and ends in ".wav" after it:
            // lyric "あ" of note 12 on note 36 matches "12_あ_C4_x.wav".
            if (file.size() >= head.size() + 4 && file.startsWith(head, Qt::CaseInsensitive) &&
                file.endsWith(".wav", Qt::CaseInsensitive)) {
                return folder + "\\" + file;
            }
        }
        return {};
    };
    const auto sampleName = [](QString key) {
        // On a hit key becomes the sample file name without extension, with "\" turned into "_";
        // on a miss the name is unchanged.
        FindOtoEntry(key);
        return key.replace('\\', '_');
    };
    // Tried in order: the lyric without "?", its sample name, then the sample name of the
    // prefix-mapped lyric.
    QString found = find(word);
    if (found.isEmpty()) found = find(sampleName(word));
    if (found.isEmpty()) found = find(sampleName(ApplyPrefixMap(noteNumber, word)));
    return found;
}

}  // namespace OtoSettings
