// setting.ini: start values, reading rules per key, the written form, and the recent-file list.
#include "GlobalSettings.h"

#include <QHash>
#include <functional>
#include <limits>
#include <vector>

#include "AppPaths.h"
#include "Codepage.h"
#include "Conventions.h"
#include "EnvelopeText.h"
#include "Fs.h"
#include "RuntimeError.h"
#include "TextFile.h"

namespace {

// AddHistory keeps at most this many paths after the empty placeholder at index 0, so History
// holds up to 31 entries.
constexpr int kMaxHistory = 30;
const QString kFileName = QStringLiteral("setting.ini");
const QString& kDefaultEnv = EnvelopeText::kDefault;

using Reader = std::function<bool(AppSettings&, const QString&)>;  // false: the value does not convert
using Writer = std::function<void(const AppSettings&, QStringList&)>;

// When read returns false, ApplyLine restores the settings it had before that line. A key without
// a reader stays out of KeyIndex.
struct Key {
    QString name;
    Reader read;
    Writer write;  // empty: written by another key's writer
};

template <typename Int>
bool FitInto(double rounded, Int& out) {
    // The negated test also rejects NaN, which fails both comparisons. Out of range (40000 for a
    // qint16, say) or NaN returns false and leaves out unchanged.
    if (!(rounded >= double(std::numeric_limits<Int>::min()) &&
          rounded <= double(std::numeric_limits<Int>::max())))
        return false;
    // The callers pass an already rounded value, and the range check above keeps this conversion
    // within Int.
    out = Int(rounded);
    return true;
}

QString Line(const QString& key, const QString& value) { return key + u'=' + value; }

// Reading rules.
template <typename Int>
Reader Number(Int AppSettings::*m) {
    // This is the lenient reading. "12abc" gives 12, "abc" gives 0, and "2.5" rounds to 2. It
    // fails only when the rounded value leaves the member's range.
    return [m](AppSettings& s, const QString& v) {
        return FitInto(Conventions::RoundHalfEven(Conventions::Val(v)), s.*m);
    };
}

template <typename Int>
bool StrictInto(const QString& v, Int& out) {
    double x;
    return Conventions::TryStrict(v, x) && FitInto(Conventions::RoundHalfEven(x), out);
}

template <typename Int>
Reader Strict(Int AppSettings::*m) {
    return [m](AppSettings& s, const QString& v) { return StrictInto(v, s.*m); };
}

// The comparison is exact and case-sensitive: for a key that wants "True", the value "true" reads
// as false. It never fails.
Reader Exactly(bool AppSettings::*m, const char* on) {
    return [m, on](AppSettings& s, const QString& v) {
        s.*m = v == QLatin1String(on);
        return true;
    };
}

// Any non-empty value, even "0", reads as on.
Reader NotEmpty(bool AppSettings::*m) {
    return [m](AppSettings& s, const QString& v) {
        s.*m = !v.isEmpty();
        return true;
    };
}

Reader Text(QString AppSettings::*m) {
    return [m](AppSettings& s, const QString& v) {
        s.*m = v;
        return true;
    };
}

// "&H..." as written, or a plain decimal value.
bool ReadColour(const QString& v, qint32& out) {
    // Hex and octal texts go through the strict reader with '&' appended, so trailing text fails
    // the line and the colour stays as it was.
    if (v.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        v.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        double x;
        if (!Conventions::TryStrict(v + u'&', x)) return false;
        out = qint32(x);
        return true;
    }
    // A decimal colour is read leniently, like Number.
    return FitInto(Conventions::RoundHalfEven(Conventions::Val(v)), out);
}

bool ReadMainWindow(AppSettings& s, const QString& v) {
    const QStringList items = v.split(u',');
    // A value without exactly four comma-separated parts is passed over yet counts as read, so
    // MainWindow keeps its current placement.
    if (items.size() != 4) return true;
    WindowPlacement w;
    if (!StrictInto(items[0], w.Left) || !StrictInto(items[1], w.Top) || !StrictInto(items[2], w.Width) ||
        !StrictInto(items[3], w.Height))
        return false;
    // MainWindow is assigned only after all four parts have converted, so a bad part leaves no
    // half-filled placement.
    s.MainWindow = w;
    return true;
}

// Writing rules.
Writer FlagLine(bool AppSettings::*m, const QString& line, bool when) {
    // Nothing is written while the value differs from when, so the next load keeps the start value
    // of AppSettings for this key.
    return [m, line, when](const AppSettings& s, QStringList& out) {
        if (s.*m == when) out << line;
    };
}

Writer AlwaysFlag(bool AppSettings::*m, const QString& key) {
    return [m, key](const AppSettings& s, QStringList& out) {
        // Written every time as 1 or 0; the matching reader takes only "1" as on.
        out << Line(key, s.*m ? QStringLiteral("1") : QStringLiteral("0"));
    };
}

Writer TextLine(QString AppSettings::*m, const QString& key, bool always = false) {
    return [m, key, always](const AppSettings& s, QStringList& out) {
        // Empty values are skipped unless always is set. The tool paths and Mode2PBS/Mode2PBW pass
        // always, so they are written even as a bare "key=".
        if (always || !(s.*m).isEmpty()) out << Line(key, s.*m);
    };
}

template <typename Int>
Writer NumberLine(Int AppSettings::*m, const QString& key, std::function<bool(Int)> when) {
    return [m, key, when](const AppSettings& s, QStringList& out) {
        if (when(s.*m)) out << Line(key, QString::number(s.*m));
    };
}

// This pairs a colour key with its member. Keys(), SetDefaultColors and ResetSettings all walk the
// same list.
struct Colour {
    const char* name;
    qint32 AppSettings::*member;
};

const std::vector<Colour>& Colours() {
    static const std::vector<Colour> list = {
        {"COLOR_PIANO1", &AppSettings::COLOR_PIANO1},
        {"COLOR_PIANO2", &AppSettings::COLOR_PIANO2},
        {"COLOR_ROLL1", &AppSettings::COLOR_ROLL1},
        {"COLOR_ROLL2", &AppSettings::COLOR_ROLL2},
        {"COLOR_SEPA1", &AppSettings::COLOR_SEPA1},
        {"COLOR_SEPA2", &AppSettings::COLOR_SEPA2},
        {"COLOR_BACK", &AppSettings::COLOR_BACK},
        {"COLOR_FORE", &AppSettings::COLOR_FORE},
        {"COLOR_SHADOW", &AppSettings::COLOR_SHADOW},
        {"COLOR_NOTE_NOR", &AppSettings::COLOR_NOTE_NOR},
        {"COLOR_NOTE_TOP", &AppSettings::COLOR_NOTE_TOP},
        {"COLOR_NOTE_SEL", &AppSettings::COLOR_NOTE_SEL},
        {"COLOR_NOTE_TNOR", &AppSettings::COLOR_NOTE_TNOR},
        {"COLOR_NOTE_TTOP", &AppSettings::COLOR_NOTE_TTOP},
        {"COLOR_NOTE_TSEL", &AppSettings::COLOR_NOTE_TSEL},
        {"COLOR_NOTE_RNOR", &AppSettings::COLOR_NOTE_RNOR},
        {"COLOR_NOTE_RTOP", &AppSettings::COLOR_NOTE_RTOP},
        {"COLOR_NOTE_RSEL", &AppSettings::COLOR_NOTE_RSEL},
        {"COLOR_PTCH_SEL", &AppSettings::COLOR_PTCH_SEL},
        {"COLOR_PTCH_NOR", &AppSettings::COLOR_PTCH_NOR},
        {"COLOR_TEMPO_NOR", &AppSettings::COLOR_TEMPO_NOR},
        {"COLOR_TEMPO_ALL", &AppSettings::COLOR_TEMPO_ALL},
    };
    return list;
}

// Every key but OtoList and History, in the written order.
const std::vector<Key>& Keys() {
    using S = AppSettings;
    // The list is built once, on the first call, and never changes afterwards. KeyIndex keeps
    // pointers to its elements, which stay valid for that reason.
    static const std::vector<Key> keys = [] {
        std::vector<Key> k;
        // A Boolean key written as "key=written" only while its value equals when.
        auto flag = [&k](const char* name, Reader r, bool S::*m, const char* written, bool when = true) {
            const QString key = QLatin1String(name);
            k.push_back({key, std::move(r), FlagLine(m, Line(key, QLatin1String(written)), when)});
        };
        // This generic predicate accepts any value; MTCFrameRate uses it so that its line is
        // always written.
        auto always = [](auto) { return true; };
        flag("CacheEnable", Exactly(&S::CacheEnable, "1"), &S::CacheEnable, "1");
        flag("CacheDeleteOnUnload", Exactly(&S::CacheDeleteOnUnload, "1"), &S::CacheDeleteOnUnload, "1");
        k.push_back({QStringLiteral("CacheDeleteBySize"), Exactly(&S::CacheDeleteBySize, "1"),
                     [](const S& s, QStringList& out) {
                         // The size line is written here, and only while deletion by size is on,
                         // which is why CacheDeleteSize has no writer of its own.
                         if (!s.CacheDeleteBySize) return;
                         out << QStringLiteral("CacheDeleteBySize=1")
                             << Line(QStringLiteral("CacheDeleteSize"), QString::number(s.CacheDeleteSize));
                     }});
        // This entry only reads, so the size is taken whichever line comes first in the file.
        k.push_back({QStringLiteral("CacheDeleteSize"), Number(&S::CacheDeleteSize), {}});
        k.push_back({QStringLiteral("CacheDeleteByDate"), Exactly(&S::CacheDeleteByDate, "1"),
                     [](const S& s, QStringList& out) {
                         // The interval is written only while deletion by date is on, paired like
                         // the size above.
                         if (!s.CacheDeleteByDate) return;
                         out << QStringLiteral("CacheDeleteByDate=1")
                             << Line(QStringLiteral("CacheDeleteInterval"),
                                     QString::number(s.CacheDeleteInterval));
                     }});
        k.push_back({QStringLiteral("CacheDeleteInterval"), Number(&S::CacheDeleteInterval), {}});
        k.push_back(
            {QStringLiteral("Tool1Path"), Text(&S::Tool1Path), TextLine(&S::Tool1Path, "Tool1Path", true)});
        k.push_back(
            {QStringLiteral("Tool2Path"), Text(&S::Tool2Path), TextLine(&S::Tool2Path, "Tool2Path", true)});
        // Without a reader, the History key stays out of KeyIndex; ApplyLine collects its lines by
        // prefix. Writing starts at 1 to skip the placeholder: {"", a, b} gives History1=a and
        // History2=b.
        k.push_back({QStringLiteral("History"), {}, [](const S& s, QStringList& out) {
                         for (qsizetype i = 1; i < s.History.size(); ++i)
                             out << Line(QStringLiteral("History") + QString::number(i), s.History[i]);
                     }});
        // Only the exact text "True" turns DebugMode on.
        flag("DebugMode", Exactly(&S::DebugMode, "True"), &S::DebugMode, "True");
        flag("PropExpandDetail", Exactly(&S::PropExpandDetail, "1"), &S::PropExpandDetail, "1");
        for (const Colour& c : Colours()) {
            const QString name = QLatin1String(c.name);
            auto m = c.member;
            k.push_back({name, [m](S& s, const QString& v) { return ReadColour(v, s.*m); },
                         [m, name](const S& s, QStringList& out) {
                             // Each colour is always written as "&H" and the uppercase hex of its
                             // bits taken as unsigned: 255 gives "&HFF" and -1 gives "&HFFFFFFFF".
                             out << Line(name,
                                         QStringLiteral("&H") + QString::number(quint32(s.*m), 16).toUpper());
                         }});
        }
        k.push_back({QStringLiteral("TransformTitle"), Text(&S::TransformTitle),
                     TextLine(&S::TransformTitle, "TransformTitle")});
        k.push_back({QStringLiteral("FormIcon"), Text(&S::FormIcon), TextLine(&S::FormIcon, "FormIcon")});
        flag("CheckVoiceFile", Exactly(&S::CheckVoiceFile, "1"), &S::CheckVoiceFile, "1");
        flag("NonBatchMode", Exactly(&S::NonBatchMode, "1"), &S::NonBatchMode, "1");
        k.push_back({QStringLiteral("CompPitchDatas"), Exactly(&S::CompPitchDatas, "1"),
                     AlwaysFlag(&S::CompPitchDatas, QStringLiteral("CompPitchDatas"))});
        k.push_back({QStringLiteral("EncPitchDatas"), Exactly(&S::EncPitchDatas, "1"),
                     AlwaysFlag(&S::EncPitchDatas, QStringLiteral("EncPitchDatas"))});
        flag("OldTime", Exactly(&S::OldTime, "1"), &S::OldTime, "1");
        flag("NoCopyVoiceParam", Exactly(&S::NoCopyVoiceParam, "1"), &S::NoCopyVoiceParam, "1");
        flag("ExcludeVowelOnSetParam", Exactly(&S::ExcludeVowelOnSetParam, "1"), &S::ExcludeVowelOnSetParam,
             "1");
        k.push_back({QStringLiteral("MainWindow"), ReadMainWindow, [](const S& s, QStringList& out) {
                         // A placement is written only when it exists and is larger than 320×240
                         // in both directions; a smaller one is left out of the file.
                         if (!s.MainWindow || s.MainWindow->Width <= 320 || s.MainWindow->Height <= 240)
                             return;
                         const WindowPlacement& w = *s.MainWindow;
                         out << QStringLiteral("MainWindow=%1,%2,%3,%4")
                                    .arg(w.Left)
                                    .arg(w.Top)
                                    .arg(w.Width)
                                    .arg(w.Height);
                     }});
        k.push_back({QStringLiteral("VoiceRoot"), Text(&S::VoiceRoot), TextLine(&S::VoiceRoot, "VoiceRoot")});
        k.push_back({QStringLiteral("DefaultVoice"), Text(&S::DefaultVoice),
                     TextLine(&S::DefaultVoice, "DefaultVoice")});
        // This key is read as on only for "True", but the writer emits "MultiMove=False" and only
        // while the value is false. A true value therefore writes no line.
        flag("MultiMove", Exactly(&S::MultiMove, "True"), &S::MultiMove, "False", false);
        flag("OnlyConcat", Exactly(&S::OnlyConcat, "True"), &S::OnlyConcat, "True");
        k.push_back({QStringLiteral("MidiInDevName"), Text(&S::MidiInDevName),
                     TextLine(&S::MidiInDevName, "MidiInDevName")});
        k.push_back({QStringLiteral("MidiOutDevName"), Text(&S::MidiOutDevName),
                     TextLine(&S::MidiOutDevName, "MidiOutDevName")});
        // The key is read as on for any non-empty value, and written as "1" while on.
        flag("MidiSendNote", NotEmpty(&S::MidiSendNote), &S::MidiSendNote, "1");
        // The program change is read leniently and written only when above 0.
        k.push_back(
            {QStringLiteral("MidiProgramChange"), Number(&S::MidiProgramChange),
             NumberLine<qint16>(&S::MidiProgramChange, "MidiProgramChange", [](qint16 v) { return v > 0; })});
        flag("Mode2", NotEmpty(&S::Mode2), &S::Mode2, "1");
        k.push_back(
            {QStringLiteral("Mode2PBS"), Text(&S::Mode2PBS), TextLine(&S::Mode2PBS, "Mode2PBS", true)});
        k.push_back(
            {QStringLiteral("Mode2PBW"), Text(&S::Mode2PBW), TextLine(&S::Mode2PBW, "Mode2PBW", true)});
        k.push_back({QStringLiteral("Mode2VBR"), Text(&S::Mode2VBR), TextLine(&S::Mode2VBR, "Mode2VBR")});
        // This key is read strictly and written only when nonzero.
        k.push_back(
            {QStringLiteral("Mode2VBRExclude"), Strict(&S::Mode2VBRExclude),
             NumberLine<qint32>(&S::Mode2VBRExclude, "Mode2VBRExclude", [](qint32 v) { return v != 0; })});
        k.push_back({QStringLiteral("DefaultEnv"), Text(&S::DefaultEnv), [](const S& s, QStringList& out) {
                         // An empty text and the default envelope text both mean the default, so
                         // neither is written.
                         if (!s.DefaultEnv.isEmpty() && s.DefaultEnv != kDefaultEnv)
                             out << Line(QStringLiteral("DefaultEnv"), s.DefaultEnv);
                     }});
        // The volume is written only when it differs from 100.
        k.push_back(
            {QStringLiteral("DefaultVolume"), Strict(&S::DefaultVolume),
             NumberLine<qint16>(&S::DefaultVolume, "DefaultVolume", [](qint16 v) { return v != 100; })});
        k.push_back({QStringLiteral("DefaultModulation"), Strict(&S::DefaultModulation),
                     NumberLine<qint16>(&S::DefaultModulation, "DefaultModulation",
                                        [](qint16 v) { return v != 0; })});
        k.push_back({QStringLiteral("DefaultFlags"), Text(&S::DefaultFlags),
                     TextLine(&S::DefaultFlags, "DefaultFlags")});
        flag("SyncScroll", NotEmpty(&S::SyncScroll), &S::SyncScroll, "1");
        k.push_back({QStringLiteral("MTCFrameRate"), Number(&S::MTCFrameRate),
                     NumberLine<qint16>(&S::MTCFrameRate, "MTCFrameRate", always)});
        return k;
    }();
    return keys;
}

const QHash<QString, const Key*>& KeyIndex() {
    // Only keys with a reader are indexed, so a History key never reaches a Key reader.
    static const QHash<QString, const Key*> index = [] {
        QHash<QString, const Key*> h;
        for (const Key& k : Keys()) {
            if (k.read) h.insert(k.name, &k);
        }
        return h;
    }();
    return index;
}

void ApplyLine(AppSettings& s, const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    // A line without '=' is passed over; the key is everything before the first '='.
    if (eq < 0) return;
    const QString key = line.left(eq);
    const QString value = line.mid(eq + 1);  // all of it, so a path may hold "="
    // Prefix keys are appended in file order, whatever their number: a History5 line before
    // History1 lands first. Commas in OtoList values become tabs, and SettingsText turns them
    // back.
    if (key.startsWith(QLatin1String("OtoList"))) {
        s.OtoList << QString(value).replace(u',', u'\t');
    } else if (key.startsWith(QLatin1String("History"))) {
        s.History << value;
    } else if (const Key* k = KeyIndex().value(key)) {
        // A value that does not convert leaves the key as it was, so one bad line costs one setting.
        AppSettings before = s;
        if (!k->read(s, value)) s = std::move(before);
    }
}

}  // namespace

namespace GlobalSettings {

// This single instance, created on first use, is the one every function here reads and changes.
AppSettings& App() {
    static AppSettings settings;
    return settings;
}

QString DefaultTool1Path() { return AppPaths::ProgramFolder() + QStringLiteral("/splicer"); }

QString DefaultTool2Path() { return AppPaths::ProgramFolder() + QStringLiteral("/resampler"); }

// Only the colours return to the values of a default-constructed AppSettings; every other setting
// is kept.
void SetDefaultColors() {
    const AppSettings start;
    for (const Colour& c : Colours()) App().*c.member = start.*c.member;
}

// Everything returns to its start value except OtoList, History and the colours, which are carried
// over. The tool paths get the program-folder defaults instead.
void ResetSettings() {
    AppSettings& s = App();
    AppSettings start;
    start.OtoList = s.OtoList;
    start.History = s.History;
    for (const Colour& c : Colours()) start.*c.member = s.*c.member;
    start.Tool1Path = DefaultTool1Path();
    start.Tool2Path = DefaultTool2Path();
    s = std::move(start);
}

// Colours must be reset before ResetSettings, because it carries the current colours over. OtoList
// and History are cleared first for the same reason, leaving History as just the placeholder.
void ResetToStart() {
    SetDefaultColors();
    App().OtoList.clear();
    App().History = QStringList{QString()};
    ResetSettings();
}

// Lines apply in order, so for an indexed key the last line wins, while OtoList and History lines
// add up. Keys that are absent keep their current values.
void ApplySettingsText(const QString& text) {
    for (const QString& line : TextFile::SplitLines(text)) {
        if (!line.isEmpty()) ApplyLine(App(), line);
    }
}

bool LoadSettings() {
    // The reset comes first, so every key missing from the file, or the whole file when it is
    // absent, takes its start value.
    ResetToStart();
    const QString path = AppPaths::ReadPath(kFileName);
    const bool found = Fs::IsFile(path);
    AppSettings& s = App();
    if (found) {
        // Paths may hold characters CP932 has not: then the file is UTF-8 (see Codepage::ToAnsiOrUtf8).
        ApplySettingsText(Codepage::FromAnsiOrUtf8(Fs::ReadAll(path)));
        // A folder is no tool: only a file keeps the path.
        if (!s.Tool1Path.isEmpty() && !Fs::IsFile(s.Tool1Path)) s.Tool1Path.clear();
        if (!s.Tool2Path.isEmpty() && !Fs::IsFile(s.Tool2Path)) s.Tool2Path.clear();
    }
    // A tool path left empty by the file, or cleared above, falls back to the program folder.
    // After loading, neither tool path is empty.
    if (s.Tool1Path.isEmpty()) s.Tool1Path = DefaultTool1Path();
    if (s.Tool2Path.isEmpty()) s.Tool2Path = DefaultTool2Path();
    return found;
}

QString SettingsText() {
    const AppSettings& s = App();
    QStringList lines;
    // OtoList lines come first and are numbered by list index. Empty entries are skipped but keep
    // their numbers, so {a, "", b} writes OtoList0 and OtoList2.
    for (qsizetype i = 0; i < s.OtoList.size(); ++i) {
        if (!s.OtoList[i].isEmpty())
            lines << Line(QStringLiteral("OtoList") + QString::number(i),
                          QString(s.OtoList[i]).replace(u'\t', u','));
    }
    for (const Key& k : Keys()) {
        if (k.write) k.write(s, lines);
    }
    QString text;
    // Each line, the last one included, ends in CR LF.
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    return text;
}

void SaveSettings() {
    const QString path = AppPaths::WritePath(kFileName);
    try {
        // A RuntimeError is rethrown with its number, the path and its own description. Other
        // exceptions pass through unchanged.
        Fs::WriteAllAtomic(path, Codepage::ToAnsiOrUtf8(SettingsText()));
    } catch (const RuntimeError& e) {
        // Shut-down shows this once: the user learns which file and that this session's settings are lost.
        throw RuntimeError(
            e.Number(),
            QString::fromUtf16(u"設定ファイル「%1」を保存できませんでした。設定は保存されていません。\n(%2)")
                .arg(path, e.Description()));
    }
}

void AddHistory(const QString& path) {
    QStringList& h = App().History;
    if (h.isEmpty()) h << QString();
    // The search starts at 1 so that the empty placeholder at index 0 is never matched. A new path
    // takes a new last slot while there is room; otherwise it takes the last slot, whose path then
    // falls off.
    qsizetype k = h.indexOf(path, 1);
    if (k < 0) {
        if (h.size() - 1 < kMaxHistory) h << QString();
        k = h.size() - 1;
    }
    // Entries from 1 up to k shift down by one, then the path goes to the front. With {"", a, b},
    // adding b gives {"", a, a} and then {"", b, a}.
    for (qsizetype i = k; i > 1; --i) h[i] = h[i - 1];
    if (h.size() > 1) h[1] = path;
}

// A path that is not in the list gives -1, which the position overload passes over.
void RemoveHistory(const QString& path) { RemoveHistory(int(App().History.indexOf(path, 1))); }

void RemoveHistory(int position) {
    QStringList& h = App().History;
    // Position 0 (the placeholder) and positions outside the list are ignored. Removing an entry
    // moves the later ones up by one.
    if (position >= 1 && position < h.size()) h.removeAt(position);
}

}  // namespace GlobalSettings
