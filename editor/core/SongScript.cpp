// The song script, the editor's own project file (also the crash-recovery file): writing and reading.
#include "SongScript.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Conventions.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SongLength.h"
#include "SongTempo.h"
#include "TextFile.h"

namespace NoteMan {
namespace {

// The writer ends every line with CR LF; ParseNoteSection turns CR LF, a bare LF and a bare CR
// alike into the item separator before it splits.
const QString kCrLf = QStringLiteral("\r\n");

// A line break inside a value would end its line and could start a section or key of its own.
QString OneLine(QString value) {
    value.remove(u'\r');
    value.remove(u'\n');
    return value;
}

void Line(QString& out, const QString& key, const QString& value) {
    out += key + u'=' + OneLine(value) + kCrLf;
}

// Only whole keys are renamed, so "tempo" inside another key or a value stays as it is.
QString OptionLines(const QString& options) {
    // Each item becomes its own line: the key, renamed where needed, then "=" and the rest of the
    // item with spaces turned into commas, so "env=0 5 35 0 100 100 0" is written
    // "Envelope=0,5,35,0,100,100,0"; an item without "=" stays a bare key line.
    QStringList lines;
    for (const QString& item : options.split(kItemSeparator)) {
        const qsizetype eq = item.indexOf(u'=');
        QString key = eq < 0 ? item : item.left(eq);
        if (key == u"tempo") {
            key = QStringLiteral("Tempo");
        } else if (key == u"env") {
            key = QStringLiteral("Envelope");
        } else if (key == u"stp") {
            key = QStringLiteral("StartPoint");
        }
        QString line = eq < 0 ? key : key + item.mid(eq);
        lines.append(OneLine(line.replace(u' ', u',')));
    }
    return lines.join(kCrLf) + kCrLf;
}

QString PitchLines(const QString& pitches) {
    QStringList items = OneLine(pitches).split(u' ');
    // split always yields at least one item, so items[0] exists even for an empty text. A "Q" on
    // it picks PBType 5 and its absence OldData; the item is then rewritten as the number
    // Conventions::Val reads from it.
    const bool quantized = items[0].contains(u'Q');
    items[0] = Conventions::DoubleText(Conventions::Val(items[0]));
    return QStringLiteral("PBType=") + (quantized ? QStringLiteral("5") : QStringLiteral("OldData")) + kCrLf +
           QStringLiteral("Piches=") + items.join(u',') + kCrLf;
}

// Option keys a note section carries through under their own names.
bool IsCarriedOption(const QString& key) {
    static const QStringList carried = {
        QStringLiteral("PBW"),  QStringLiteral("PBS"),  QStringLiteral("PBY"),  QStringLiteral("PBM"),
        QStringLiteral("VBR"),  QStringLiteral("EQZ"),  QStringLiteral("EXPS"), QStringLiteral("EQLS"),
        QStringLiteral("PITS"), QStringLiteral("GEFS"), QStringLiteral("EHS"),  QStringLiteral("EHV")};
    // A "$" key passes whatever follows it; any other key must equal one listed name exactly, case
    // included.
    return key.startsWith(u'$') || carried.contains(key);
}

// Items far outside any sung bend are repaired from their neighbours.
QString ReadPitches(const QString& value, const QString& suffix) {
    QStringList items = value.split(u',');
    for (qsizetype k = 0; k < items.size(); ++k) {
        // Only an item whose magnitude exceeds 10800 is replaced: an inner one by the mean of its
        // neighbours as they stand then, the first and last by 0. E.g. 10,20000,30 gives a middle
        // item of 20.
        if (!(std::fabs(Conventions::Val(items[k])) > 10800)) continue;
        if (k > 0 && k + 1 < items.size()) {
            const double mean = (Conventions::Val(items[k - 1]) + Conventions::Val(items[k + 1])) / 2;
            items[k] = Conventions::DoubleText(mean);
        } else {
            items[k] = QStringLiteral("0");
        }
    }
    // The suffix comes from a PBType line earlier in the section and restores the marker
    // PitchLines turned into PBType; a Piches line before any PBType line gets the default "Q".
    items[0] += suffix;
    return items.join(u' ');
}

bool IsEnvelope(const QString& value) {
    const QStringList items = value.split(u',');
    double x = 0;
    // Seven or more items, of which at least seven read as decimal numbers; further items may be
    // anything.
    return items.size() >= 7 && std::count_if(items.begin(), items.end(),
                                              [&](const QString& s) { return IsDecimalNumber(s, x); }) >= 7;
}

// A number that lies within [low, high] once rounded.
bool RoundedIn(const QString& value, double low, double high, double& number) {
    if (!IsDecimalNumber(value, number)) return false;
    // Rounding is half to even, so with a low of 1 "0.5" rounds to 0 and fails while "1.5" rounds
    // to 2 and passes.
    const double rounded = Conventions::RoundHalfEven(number);
    return rounded >= low && rounded <= high;
}

QString WholeText(double x) { return QString::number(qint64(Conventions::RoundHalfEven(x))); }

// One setting line; the keys the reader does not know are passed over.
void ReadSettingLine(const QString& line, QString& ProjectName, QString& VoiceDir, QString& OutFile,
                     QString& CacheDir, QString& Tool1, QString& Tool2, QString& Flags, float& Tempo,
                     bool& mode2) {
    const qsizetype eq = line.indexOf(u'=');
    // Without "=" the whole line is the key. Keys not handled here, such as the Tracks line the
    // writer emits, return silently; a handled key lacking "=" raises. The value is everything
    // after the first "=".
    const QString key = eq < 0 ? line : line.left(eq);
    QString* text = key == u"ProjectName" ? &ProjectName
                    : key == u"VoiceDir"  ? &VoiceDir
                    : key == u"OutFile"   ? &OutFile
                    : key == u"CacheDir"  ? &CacheDir
                    : key == u"Tool1"     ? &Tool1
                    : key == u"Tool2"     ? &Tool2
                    : key == u"Flags"     ? &Flags
                                          : nullptr;
    const bool known = text || key == u"Tempo" || key == u"Mode2";
    if (!known) return;
    if (eq < 0) throw RuntimeError(ErrSubscript);
    const QString value = line.mid(eq + 1);
    if (text) {
        *text = value;
    } else if (key == u"Tempo") {
        // A tempo no float can hold counts as none.
        const double t = Conventions::Val(value);
        // A tempo of 0 becomes 120 once ReadSongScript has read the whole file.
        Tempo = std::fabs(t) <= FLT_MAX ? float(t) : 0.0f;
    } else {
        mode2 = value == u"True";
    }
}

}  // namespace

bool KeepsNoteTempo(const QString& value) {
    double x = 0;
    // The check is on the rounded value: "600.5" rounds to 600 and is kept, "601" is not, and
    // "3.5" rounds to 4 and is kept.
    return RoundedIn(value, SongTempo::kLowest, SongTempo::kHighest, x);
}

void CheckSongScriptLength(const QString& path) {
    QString name, voiceDir, outFile, cacheDir, tool1, tool2, flags;
    float tempo = 0;
    bool mode2 = false;
    // Reading from index 0 into empty locals leaves the caller's song untouched.
    qint32 count = 0;
    QList<qint32> Lengs, Notes;
    QStringList Words, Datas;
    ReadSongScript(path, name, voiceDir, outFile, cacheDir, tool1, tool2, flags, tempo, mode2, count, Lengs,
                   Words, Notes, Datas);
    if (!SongLength::FitsTheRoll(Lengs, count)) throw SongLength::BadFormat();
}

bool IsSongScriptFile(const QString& path) {
    const QStringList lines = TextFile::ReadAnsiOrUtf8Lines(path);
    // A file holding only one empty line counts as empty; otherwise one line starting "[#"
    // anywhere is enough.
    const bool empty = lines.isEmpty() || (lines.size() == 1 && lines[0].isEmpty());
    return empty || std::any_of(lines.begin(), lines.end(),
                                [](const QString& line) { return line.startsWith(u"[#"); });
}

bool IsDecimalNumber(const QString& value, double& number) {
    return !Conventions::Trim(value).startsWith(u'&') && Conventions::TryStrict(value, number);
}

QString FormatNoteSection(const QString& header, qint32 length, const QString& lyric, qint32 note,
                          const QString& record) {
    // SplitRecord fields as used here: 0 pre-utterance and overlap joined by ":", 1 Intensity, 2
    // Moduration, 3 pitches, 4 Flags, 5 options. Empty fields write no line.
    const QStringList f = SplitRecord(record);
    QString out = QStringLiteral("[#") + OneLine(header) + u']' + kCrLf;
    // Integer division drops the remainder and the reader multiplies by 4, so only multiples of 4
    // survive: 1923 is written as 480 and read back as 1920.
    Line(out, QStringLiteral("Length"), QString::number(length / 4));
    Line(out, QStringLiteral("Lyric"), lyric);
    // The file's note number is 24 above the stored one, e.g. 36 is written as 60.
    Line(out, QStringLiteral("NoteNum"), QString::number(qint64(note) + 24));
    if (!f[0].isEmpty()) {
        const QStringList preOvl = f[0].split(u':');
        Line(out, QStringLiteral("PreUtterance"), preOvl[0]);
        if (preOvl.size() > 1 && !preOvl[1].isEmpty()) Line(out, QStringLiteral("VoiceOverlap"), preOvl[1]);
    }
    if (!f[1].isEmpty()) Line(out, QStringLiteral("Intensity"), f[1]);
    if (!f[2].isEmpty()) Line(out, QStringLiteral("Moduration"), f[2]);
    if (!f[3].isEmpty()) out += PitchLines(f[3]);
    if (!f[4].isEmpty()) Line(out, QStringLiteral("Flags"), f[4]);
    if (!f[5].isEmpty()) out += OptionLines(f[5]);
    return out;
}

void ParseNoteSection(const QString& text, qint32& length, QString& lyric, qint32& note, QString& record) {
    QString suffix = QStringLiteral("Q");
    QString t = text;
    t.replace(kCrLf, kItemSeparator);
    t.replace(u'\n', kItemSeparator);
    t.replace(u'\r', kItemSeparator);
    // The note's current fields are the starting values that each accepted key line overwrites;
    // pre and overlap are split here and rejoined at the end.
    QStringList fields = SplitRecord(record);
    const QStringList preOvl = fields[0].split(u':');
    QString pre = preOvl.value(0);
    QString overlap = preOvl.value(1);
    for (const QString& rawLine : t.split(kItemSeparator)) {
        // A TAB would split the record into more fields than it has.
        const QString line = rawLine.contains(u'\t') ? CleanField(rawLine) : rawLine;
        const qsizetype eq = line.indexOf(u'=');
        // Lines without "=", the "[#...]" header among them, carry nothing.
        if (eq < 0) continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        double x = 0;
        if (key == u"Length") {
            // File lengths 1..3455999 are stored four times larger, e.g. 480 becomes 1920.
            if (RoundedIn(value, 1, 3455999, x)) length = qint32(Conventions::RoundHalfEven(x * 4));
        } else if (key == u"Lyric") {
            if (!value.isEmpty()) lyric = value.left(255);
        } else if (key == u"NoteNum") {
            // The range is checked before rounding, so 11.6 is refused though it would round to
            // 12; 60 becomes 36.
            if (IsDecimalNumber(value, x) && x >= 12 && x <= 180)
                note = qint32(Conventions::RoundHalfEven(x - 24));
        } else if (key == u"PreUtterance") {
            if (RoundedIn(value, -59999, 59999, x)) pre = WholeText(x);
        } else if (key == u"VoiceOverlap") {
            if (RoundedIn(value, -59999, 59999, x)) overlap = WholeText(x);
        } else if (key == u"Intensity") {
            // Unlike the other numbers, Intensity and Moduration are clamped rather than refused:
            // 250 is stored as "200".
            if (IsDecimalNumber(value, x)) fields[1] = WholeText(std::clamp(x, 0.0, 200.0));
        } else if (key == u"Moduration") {
            if (IsDecimalNumber(value, x)) fields[2] = WholeText(std::clamp(x, -100.0, 200.0));
        } else if (key == u"PBType") {
            suffix = value == u"OldData" ? QString() : QStringLiteral("Q");
        } else if (key == u"Piches") {
            if (!value.isEmpty()) fields[3] = ReadPitches(value, suffix);
        } else if (key == u"Flags") {
            // Flags are taken even when empty, which clears them, and are cut to 1024 characters.
            fields[4] = value.left(1024);
        } else if (key == u"Tempo") {
            // Spaces around a number would come back as commas and stop it reading as one.
            if (KeepsNoteTempo(value))
                SetOptionItem(fields[5], QStringLiteral("tempo"), Conventions::Trim(value));
        } else if (key == u"StartPoint") {
            if (RoundedIn(value, -60000, 60000, x))
                SetOptionItem(fields[5], QStringLiteral("stp"), Conventions::Trim(value));
        } else if (key == u"Envelope") {
            if (IsEnvelope(value)) SetOptionItem(fields[5], QStringLiteral("env"), value);
        } else if (!key.isEmpty() && !value.isEmpty() && IsCarriedOption(key)) {
            SetOptionItem(fields[5], key, value);
        }
    }
    fields[0] = pre + u':' + overlap;
    record = JoinRecord(fields);
}

void WriteSongScript(const QString& path, const QString& ProjectName, const QString& VoiceDir,
                     const QString& OutFile, const QString& CacheDir, const QString& Tool1,
                     const QString& Tool2, const QString& Flags, float Tempo, bool mode2,
                     const QList<qint32>& Lengs, const QStringList& Words, const QList<qint32>& Notes,
                     const QStringList& Datas) {
    QString out = QStringLiteral("[#SETTING]") + kCrLf;
    Line(out, QStringLiteral("Tempo"), Conventions::Format(Tempo, QStringLiteral("0.00")));
    Line(out, QStringLiteral("Tracks"), QStringLiteral("1"));
    Line(out, QStringLiteral("ProjectName"), ProjectName);
    Line(out, QStringLiteral("VoiceDir"), VoiceDir);
    Line(out, QStringLiteral("OutFile"), OutFile);
    Line(out, QStringLiteral("CacheDir"), CacheDir);
    Line(out, QStringLiteral("Tool1"), Tool1);
    Line(out, QStringLiteral("Tool2"), Tool2);
    if (mode2) Line(out, QStringLiteral("Mode2"), QStringLiteral("True"));
    if (!Flags.isEmpty()) Line(out, QStringLiteral("Flags"), Flags);
    for (qsizetype i = 0; i < Words.size(); ++i) {
        // Words sets the count; the other arrays are read with value(), giving 0 or an empty text
        // past their ends. Headers are the index padded to four digits: 7 gives "0007", 12345
        // stays "12345".
        out += FormatNoteSection(QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')), Lengs.value(i), Words[i],
                                 Notes.value(i), Datas.value(i));
    }
    out += QStringLiteral("[#TRACKEND]") + kCrLf;
    // Paths and lyrics CP932 cannot hold make the file UTF-8; a song that fits keeps its CP932 bytes.
    TextFile::WriteAnsiOrUtf8Text(path, out);
}

qint32 ReadSongScript(const QString& path, QString& ProjectName, QString& VoiceDir, QString& OutFile,
                      QString& CacheDir, QString& Tool1, QString& Tool2, QString& Flags, float& Tempo,
                      bool& mode2, qint32& startIndex, QList<qint32>& Lengs, QStringList& Words,
                      QList<qint32>& Notes, QStringList& Datas) {
    mode2 = false;
    if (startIndex < 0) throw RuntimeError(ErrSubscript);
    qint32 i = startIndex;
    bool noteMode = false;
    QString pending;
    const QStringList lines = TextFile::ReadAnsiOrUtf8Lines(path);
    const auto store = [&] {
        // Resizing to i + 1 drops any elements past i and adds default ones (0, empty) at i;
        // parsing then starts from whatever element i holds.
        Lengs.resize(i + 1);
        Words.resize(i + 1);
        Notes.resize(i + 1);
        Datas.resize(i + 1);
        ParseNoteSection(pending, Lengs[i], Words[i], Notes[i], Datas[i]);
        if (Lengs[i] < 1) Lengs[i] = 60;
        ++i;
    };
    // Lines before the first section head, or after [#SETTING], are settings; lines inside a note
    // section are gathered for ParseNoteSection. Any other "[#" head stores the gathered note and
    // opens the next; [#TRACKEND] stores the last and ends the reading.
    for (const QString& line : lines) {
        if (!line.startsWith(u"[#")) {
            if (noteMode) {
                pending += line + kItemSeparator;
            } else if (!line.isEmpty()) {
                ReadSettingLine(line, ProjectName, VoiceDir, OutFile, CacheDir, Tool1, Tool2, Flags, Tempo,
                                mode2);
            }
        } else if (line == u"[#SETTING]") {
            noteMode = false;
            pending.clear();
        } else if (line == u"[#TRACKEND]") {
            if (noteMode) store();
            break;
        } else {
            if (noteMode) store();
            noteMode = true;
            pending = line + kItemSeparator;
        }
    }
    // A Tempo left at 0, or read as 0 or beyond float range, becomes 120.
    if (Tempo == 0) Tempo = 120;
    startIndex = i;
    return i;
}

}  // namespace NoteMan
