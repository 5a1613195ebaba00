// The voice set manager's state and rules without widgets: listing a bank, finding, editing and
// writing its oto.ini rows, and the argument lists of the table regenerations.
#include "VoicesetModel.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "Codepage.h"
#include "Conventions.h"
#include "ErrorTrap.h"
#include "FileNames.h"
#include "FolderFiles.h"
#include "Fs.h"
#include "Prompts.h"
#include "RuntimeError.h"
#include "TextFile.h"

namespace {

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

const QString kManagerError = Text(u"予期しないエラー");
const QString kTooManySamples =
    Text(u"原音ファイル数が5000を超えました。一部の原音ファイルを正しく扱うことが出来ません");

// This accepts WAV and AIFF together and ignores case. It is used for the bank's top folder,
// whereas sub-folders go through SamplesOf.
bool IsSampleName(const QString& name) {
    return name.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".aiff"), Qt::CaseInsensitive);
}

// The "*.wav" files of a folder, or its "*.aiff" files when it has none.
QStringList SamplesOf(const QString& folder) {
    QStringList files = Fs::List(folder, QStringLiteral("*.wav"));
    return files.isEmpty() ? Fs::List(folder, QStringLiteral("*.aiff")) : files;
}

// The accepted form of one oto.ini line, or nothing for a line that is not listed. The line is split
// as bytes: "=" and "," never occur inside a CP932 or UTF-8 character.
std::optional<VoicesetModel::OtoLine> AcceptedLine(const QString& prefix, const QByteArray& line) {
    // The line must hold exactly one "=". Lines with none or with two are not listed at all.
    if (line.isEmpty()) return std::nullopt;
    const QList<QByteArray> parts = line.split('=');
    if (parts.size() != 2) return std::nullopt;
    VoicesetModel::OtoLine out;
    // An all-ASCII line is decoded directly. Any other line is decoded as CP932 and counts as text
    // only if encoding it back yields the very same bytes.
    const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return quint8(c) < 0x80; });
    const QString whole = ascii ? QString::fromLatin1(line) : Codepage::FromAnsi(line);
    if (ascii || Codepage::ToAnsi(whole) == line) {
        // CP932 text throughout: nothing to keep.
        const qsizetype equals = whole.indexOf(u'=');
        // Example: prefix "sub\" and "a.wav=ka,10,20" give "sub\a.wav", TAB, "ka", TAB, "10", TAB,
        // "20". A line ending at "=" gives only the name, with no TAB.
        out.text = prefix + whole.left(equals);
        if (equals + 1 < whole.size()) out.text += u'\t' + whole.mid(equals + 1).replace(u',', u'\t');
        return out;
    }
    // Here each field is read on its own, so only the fields that are not CP932 keep their bytes.
    // Field Alias + v walks the alias and then the five values.
    out.text = out.kept.Read(OtoListEntry::Name, parts[0], prefix);
    if (parts[1].isEmpty()) return out;
    const QList<QByteArray> values = parts[1].split(',');
    for (int v = 0; v < values.size(); ++v)
        out.text += u'\t' + out.kept.Read(OtoListEntry::Alias + v, values[v]);
    return out;
}

// The bytes a sample's name has on disk, sub-folder head in CP932: an oto line naming the file in the
// file system's own bytes (a UTF-8 oto.ini) belongs to it.
QByteArray DiskBytesOf(const QString& sample) {
    // With no backslash, slash is -1, left(0) is empty and the whole name goes through
    // FileNames::Bytes.
    const qsizetype slash = sample.lastIndexOf(u'\\');
    return Codepage::ToAnsi(sample.left(slash + 1)) + FileNames::Bytes(sample.mid(slash + 1));
}

// This returns the text before the first TAB, or the whole text if there is no TAB.
QString FileOfLine(const QString& text) { return text.section(u'\t', 0, 0); }

QString Mark(bool exists) { return exists ? Text(u"○") : QString(); }

// -0.0 compares equal to 0, so a negative zero is formatted as plain 0.
QString NumberText(double value) { return Conventions::DoubleText(value == 0 ? 0.0 : value); }

}  // namespace

// All three collections are emptied before reading. TrapErrors shows any error under kManagerError
// and keeps the lines appended up to that point.
void VoicesetModel::ReadOtoFile(const QString& folder, const std::optional<QString>& file) {
    OtoLines.clear();
    NotCp932Files.clear();
    BomFiles.clear();
    TrapErrors(
        [&] {
            // A named file is read on its own, without a prefix. Otherwise the bank's oto.ini is
            // read first and then each direct sub-folder's, with "sub\" as the prefix.
            const QString path = file ? *file : folder + QStringLiteral("\\oto.ini");
            OtoLines.append(ReadFolderLines(Fs::FolderOf(path), {}, path));
            if (file) return;
            for (const QString& sub : Fs::List(folder, QStringLiteral("*"), true)) {
                const QString subFolder = folder + u'\\' + sub;
                OtoLines.append(
                    ReadFolderLines(subFolder, sub + u'\\', subFolder + QStringLiteral("\\oto.ini")));
            }
        },
        kManagerError);
}

// An existing file yields its accepted lines. A missing file yields one line per sample, holding
// the name and a TAB and no values.
QList<VoicesetModel::OtoLine> VoicesetModel::ReadFolderLines(const QString& folder, const QString& prefix,
                                                             const QString& file) {
    QList<OtoLine> out;
    if (Fs::IsFile(file)) {
        QByteArray bytes = Fs::ReadAll(file);
        if (bytes.startsWith(Codepage::kUtf8Bom)) {
            bytes.remove(0, qstrlen(Codepage::kUtf8Bom));
            // Paths are stored as native paths so that WriteOtoFile can match the paths it writes.
            BomFiles.insert(Fs::Native(file));
        }
        bool foreign = false;
        for (const QByteArray& line : TextFile::SplitLines(bytes)) {
            if (auto accepted = AcceptedLine(prefix, line)) {
                foreign = foreign || accepted->kept.Any();
                out << *accepted;
            }
        }
        // A file is listed once, however many of its lines keep bytes.
        if (foreign) NotCp932Files << Fs::Native(file);
    } else {
        for (const QString& name : SamplesOf(folder)) out << OtoLine{prefix + name + u'\t'};
    }
    return out;
}

// Columns Name to Overlap come from the TAB fields, and fields that are missing stay empty.
void VoicesetModel::AddLineRow(const OtoLine& line, const QString& frqMark, const QString& sampleName) {
    const QStringList fields = line.text.split(u'\t');
    std::array<QString, OtoListEntry::ColumnCount> columns;
    for (int c = OtoListEntry::Name; c <= OtoListEntry::Overlap; ++c) columns[c] = fields.value(c);
    KeptBytes kept = line.kept;
    // The row shows the sample's name, while kept maps that name to the line's original name
    // bytes. Writing the row therefore reproduces the bytes that were read.
    if (!sampleName.isEmpty()) {
        kept.Keep(OtoListEntry::Name, sampleName,
                  kept.Write(OtoListEntry::Name, columns[OtoListEntry::Name]));
        columns[OtoListEntry::Name] = sampleName;
    }
    columns[OtoListEntry::Frq] = frqMark;
    columns[OtoListEntry::SortKey] = OtoEntryList::EntrySortKey(columns[OtoListEntry::Name]);
    List.Add(columns, kept);
}

// The order is: read the lines, list the samples, cap their number, index the lines, match each
// sample, append the lines no sample matched, then sort.
void VoicesetModel::ScanVoiceFolder(const std::optional<QString>& settingsFile) {
    ReadOtoFile(BankFolder, settingsFile);
    List.Clear();

    QStringList samples;
    for (const QString& name : Fs::List(BankFolder, QStringLiteral("*")))
        if (IsSampleName(name)) samples << name;
    for (const QString& sub : Fs::List(BankFolder, QStringLiteral("*"), true))
        for (const QString& name : SamplesOf(BankFolder + u'\\' + sub)) samples << sub + u'\\' + name;
    // The message is shown first, then only the first kMaxSamples samples are kept.
    if (samples.size() > kMaxSamples) {
        Prompts::Current().MsgBox(kTooManySamples, MsgBoxStyle::OkOnly, {});
        samples = samples.mid(0, kMaxSamples);
    }

    QHash<QString, QList<int>> linesOfFile;
    QHash<QByteArray, QList<int>> linesOfBytes;  // lines whose file name is not CP932 text, by its bytes
    for (int i = 0; i < OtoLines.size(); ++i) {
        const QString file = FileOfLine(OtoLines[i].text);
        linesOfFile[file].append(i);
        // linesOfBytes holds only lines whose name bytes differ from the CP932 form of their text,
        // that is, names kept as foreign bytes.
        const QByteArray bytes = OtoLines[i].kept.Write(OtoListEntry::Name, file);
        if (bytes != Codepage::ToAnsi(file)) linesOfBytes[bytes].append(i);
    }
    // Every line by its name's bytes, for a sample no line names as text: a UTF-8 line can also be
    // valid CP932 and then reads as other text.
    QHash<QByteArray, QList<int>> allLinesOfBytes;
    // The full index is built on its first use, and only when some sample found no line by text or
    // by kept bytes.
    const auto anyLineOfBytes = [&](const QByteArray& bytes) {
        if (allLinesOfBytes.isEmpty())
            for (int i = 0; i < OtoLines.size(); ++i)
                allLinesOfBytes[OtoLines[i].kept.Write(OtoListEntry::Name, FileOfLine(OtoLines[i].text))]
                    .append(i);
        return allLinesOfBytes.value(bytes);
    };
    FolderFiles files;
    for (const QString& sample : samples) {
        const QString mark = Mark(files.Contains(FrqTablePath(BankFolder, sample)));
        QList<int> lines = linesOfFile.value(sample);
        // The lookup is skipped when no line keeps foreign name bytes.
        QList<int> byBytes = linesOfBytes.isEmpty() ? QList<int>() : linesOfBytes.value(DiskBytesOf(sample));
        if (lines.isEmpty() && byBytes.isEmpty()) byBytes = anyLineOfBytes(DiskBytesOf(sample));
        // After merging, the indices are sorted so that the rows follow the order of the files.
        if (!byBytes.isEmpty()) {
            lines += byBytes;
            std::sort(lines.begin(), lines.end());
        }
        bool matched = false;
        for (int i : lines) {
            // Lines that are already used are skipped, so a line that matches two samples yields a
            // row once.
            if (OtoLines[i].text.isEmpty() || OtoLines[i].used) continue;
            // A line found by bytes takes the sample's name.
            AddLineRow(OtoLines[i], mark, byBytes.contains(i) ? sample : QString());
            OtoLines[i].used = true;
            matched = true;
        }
        // A sample that no line names becomes a row holding only its name.
        if (!matched) AddLineRow(OtoLine{sample}, mark);
    }
    // Lines naming files that are not among the samples are appended without a table mark.
    for (const OtoLine& line : OtoLines)
        if (!line.used) AddLineRow(line, {});
    List.Sort();
}

void VoicesetModel::FillFromOtoEntries() {
    ReadOtoFile(BankFolder);
    List.Clear();
    FolderFiles files;
    for (const OtoLine& line : OtoLines)
        AddLineRow(line, Mark(files.Contains(FrqTablePath(BankFolder, FileOfLine(line.text)))));
    List.Sort();
}

// An alias match anywhere in the list wins over a name match. Example: key "ka" returns a row with
// alias "ka" ahead of an earlier row named "ka.wav". Extensions are compared in exact case.
int VoicesetModel::FindOtoEntry(const QString& key) const {
    const QList<OtoListEntry>& rows = List.Rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].columns[OtoListEntry::Alias] == key) return i;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].name() == key + QStringLiteral(".wav") || rows[i].name() == key + QStringLiteral(".aiff"))
            return i;
    return -1;
}

bool VoicesetModel::WriteOtoFile(const std::optional<QString>& file) {
    const QString defaultPath = BankFolder + QStringLiteral("\\oto.ini");
    const QString target = file ? *file : defaultPath;
    // The save dialog names files with "/", the bank's own path is written with "\".
    const auto sameText = [](QString a, QString b) {
        return a.replace(u'\\', u'/') == b.replace(u'\\', u'/');
    };
    // Rows are split into sub-folder files only when the target is the bank's own oto.ini.
    const bool split = !file || sameText(*file, defaultPath);
    const QString fileName = Fs::FileName(target);

    // Files in the order they are first opened; opening one again starts it afresh.
    QList<std::pair<QString, QByteArray>> outputs{{target, {}}};
    // A path opened again has its collected bytes cleared, so its file holds only the rows from
    // its latest run. outputs[0], the target, is always written, even when it is empty.
    const auto open = [&](const QString& path) {
        for (int i = 0; i < outputs.size(); ++i)
            if (outputs[i].first == path) {
                outputs[i].second.clear();
                return i;
            }
        outputs.append({path, {}});
        return int(outputs.size()) - 1;
    };
    int sub = -1;
    QString lastHead;
    for (int i = 0; i < List.Count(); ++i) {
        OtoListEntry& row = List.Row(i);
        auto& c = row.columns;
        // The row itself is changed, not only what is written. Example: pre "80" gives overlap
        // "40".
        if (c[OtoListEntry::Overlap].isEmpty() && !c[OtoListEntry::Pre].isEmpty())
            c[OtoListEntry::Overlap] =
                QString::number(Conventions::CLng(Conventions::Val(c[OtoListEntry::Pre])) / 2);
        QByteArray name = row.kept.Write(OtoListEntry::Name, row.name());
        int out = 0;
        const qsizetype slash = row.name().lastIndexOf(u'\\');
        // A row in an existing sub-folder goes to that folder's file, with as many bytes cut from
        // its name as the head has in CP932. A head with no such folder stays in the target and
        // ends the current run.
        if (split && slash >= 0) {
            const QString head = row.name().left(slash + 1);
            if (Fs::IsDir(BankFolder + u'\\' + head)) {
                if (sub < 0 || head != lastHead) {
                    sub = open(BankFolder + u'\\' + head + fileName);
                    lastHead = head;
                }
                out = sub;
                name = name.mid(Codepage::ToAnsi(head).size());
            } else {
                sub = -1;
                lastHead.clear();
            }
        }
        QByteArray& bytes = outputs[out].second;
        bytes += name;
        // Rows with kept bytes are written field by field. Any other row is encoded to CP932 as a
        // whole.
        if (row.kept.Any()) {
            bytes += '=' + row.kept.Write(OtoListEntry::Alias, c[OtoListEntry::Alias]);
            for (int v = OtoListEntry::Offset; v <= OtoListEntry::Overlap; ++v)
                bytes += ',' + row.kept.Write(v, c[v]);
        } else {
            QString values = u'=' + c[OtoListEntry::Alias];
            for (int v = OtoListEntry::Offset; v <= OtoListEntry::Overlap; ++v) values += u',' + c[v];
            bytes += Codepage::ToAnsi(values);
        }
        bytes += "\r\n";
    }
    // Each file is written atomically, with the BOM added when it was read with one. A failure
    // adds the path to the message and stops, so the files that follow are not written.
    for (const auto& [path, bytes] : outputs) {
        try {
            Fs::WriteAllAtomic(path,
                               BomFiles.contains(Fs::Native(path)) ? Codepage::kUtf8Bom + bytes : bytes);
        } catch (const RuntimeError& error) {
            throw RuntimeError(error.Number(), error.Description() + u'\n' + Fs::Native(path));
        }
    }
    return true;
}

void VoicesetModel::ReloadEntryParams(int row, const QString& samplePath) {
    // Both separators are accepted. With neither, cut is -1 and oto.ini is looked up without a
    // folder.
    qsizetype cut = samplePath.lastIndexOf(u'\\');
    if (cut < 0) cut = samplePath.lastIndexOf(u'/');
    const QString folderPart = samplePath.left(cut + 1);
    const QString filePart = samplePath.mid(cut + 1);
    const QString iniPath = folderPart + QStringLiteral("oto.ini");
    if (!Fs::IsFile(iniPath)) return;
    // Only the first line whose text before "=" equals the file name is used.
    for (const QString& line : TextFile::ReadAnsiLines(iniPath)) {
        if (line.section(u'=', 0, 0) != filePart) continue;
        const QStringList values = line.mid(line.indexOf(u'=') + 1).split(u',');
        OtoListEntry& entry = List.Row(row);
        // A line with fewer values sets those it has.
        for (int v = 1; v <= 5 && v < values.size(); ++v) entry.columns[OtoListEntry::Alias + v] = values[v];
        return;
    }
}

double VoicesetModel::ClampNonNegative(const QString& text) {
    const double value = Conventions::Val(text);
    return value >= 0 ? value : 0;
}

// Offset, consonant and pre are clamped at 0, while blank and overlap may be negative. Example:
// "-5" stores "0" as the offset but "-5" as the overlap.
void VoicesetModel::SetValues(int row, const QString& alias, const QString& offset, const QString& consonant,
                              const QString& blank, const QString& pre, const QString& overlap) {
    auto& c = List.Row(row).columns;
    c[OtoListEntry::Alias] = alias;
    c[OtoListEntry::Offset] = NumberText(ClampNonNegative(offset));
    c[OtoListEntry::Consonant] = NumberText(ClampNonNegative(consonant));
    c[OtoListEntry::Blank] = NumberText(Conventions::Val(blank));
    c[OtoListEntry::Pre] = NumberText(ClampNonNegative(pre));
    c[OtoListEntry::Overlap] = NumberText(Conventions::Val(overlap));
}

void VoicesetModel::ClearValues(int row) {
    auto& c = List.Row(row).columns;
    // Alias through Overlap are cleared, while the name, the table mark and the sort key remain.
    for (int v = OtoListEntry::Alias; v <= OtoListEntry::Overlap; ++v) c[v].clear();
}

void VoicesetModel::AliasFromNames(const QList<int>& rows) {
    for (int r : rows) {
        auto& c = List.Row(r).columns;
        const QString& name = c[OtoListEntry::Name];
        // Example: "sub\ka.wav" gives "ka", while "ka.WAV" stays as it is because the case must
        // match exactly.
        c[OtoListEntry::Alias] = WithoutSampleExtension(name.mid(name.lastIndexOf(u'\\') + 1));
    }
}

void VoicesetModel::ClearAliases(const QList<int>& rows) {
    for (int r : rows) List.Row(r).columns[OtoListEntry::Alias].clear();
}

// A positive count is a streak of yes answers and a negative count a streak of no answers.
// Switching answers resets the count to 0. Example: -3 followed by a yes gives 0, and a second yes
// gives 1.
void VoicesetModel::CountRegenAnswer(bool ok) {
    if (ok)
        RegenAnswerCount = RegenAnswerCount < 0 ? 0 : RegenAnswerCount + 1;
    else
        RegenAnswerCount = RegenAnswerCount > 0 ? 0 : RegenAnswerCount - 1;
}

QString VoicesetModel::SamplePath(int row) const { return BankFolder + u'\\' + List.Row(row).name(); }

bool VoicesetModel::FrqTableExists(int row) const {
    return Fs::IsFile(FrqTablePath(BankFolder, List.Row(row).name()));
}

QString VoicesetModel::FrqTablePath(const QString& bankFolder, const QString& name) {
    QString path = bankFolder + u'\\' + name + QStringLiteral(".frq");
    // Example: "a.wav" gives "a_wav.frq", while "a.aiff" gives "a.aiff.frq". The replacement is
    // case-sensitive.
    return path.replace(QStringLiteral(".wav.frq"), QStringLiteral("_wav.frq"));
}

QStringList VoicesetModel::RegenArguments(const QString& tool2Path, const QString& samplePath) {
    // A sample named in CP932 bytes on disk reaches the resampler by those bytes.
    return {tool2Path,
            FileNames::ForProgram(samplePath),
            QStringLiteral("nul"),
            QStringLiteral("100"),
            QStringLiteral("100"),
            QStringLiteral("GN"),
            QStringLiteral("0"),
            QStringLiteral("100")};
}

QString VoicesetModel::WithoutSampleExtension(const QString& name) {
    for (const QString& ext : {QStringLiteral(".wav"), QStringLiteral(".aiff")})
        if (name.endsWith(ext)) return name.chopped(ext.size());
    return name;
}

QString VoicesetModel::BeforeLastDot(const QString& name) {
    // A dot in a folder part also counts: "dir.x\a" gives "dir".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}
