// VSQ files: the song as a sequence whose voice track carries the part as an INI-like text.
#include "VSQ.h"

#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "Codepage.h"
#include "Conventions.h"
#include "FileTimes.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SMF.h"
#include "SmfInput.h"
#include "SmfNoteTrack.h"
#include "SongLength.h"
#include "SongTempo.h"

namespace VSQ {
namespace {

constexpr qint32 kPreMeasure = 1920;  // file ticks ahead of the first note: one 4/4 measure
constexpr int kTextEventBytes = 127;  // a text event's length is one byte below 0x80
// What the song script takes back: a note number of 12 to 180 as the file writes it (24 above ours).
constexpr double kLowestNote = 12;
constexpr double kHighestNote = 180;

QString Four(qint64 k) { return QString::number(k).rightJustified(4, u'0'); }

// Microseconds per quarter, rounded down; a tempo of 0 divides by zero, a negative one is refused.
qint32 WholeMicros(double bpm, double micros) {
    if (bpm == 0) throw RuntimeError(ErrDivZero);
    if (!(bpm > 0)) {
        throw RuntimeError(ErrInvalidCall,
                           QStringLiteral("テンポが正しくありません: ") + Conventions::DoubleText(bpm));
    }
    return Conventions::CLng(std::floor(micros));
}

// The number right after the first "tempo=" of a record, cut to two decimals; nothing without one.
std::optional<double> RecordTempo(const QString& record) {
    const QString key = QStringLiteral("tempo=");
    const qsizetype at = record.indexOf(key);
    if (at < 0) return std::nullopt;
    return Conventions::CutDecimals(Conventions::Val(record.mid(at + key.size())), 2);
}

void AppendEndOfTrack(SMF::TrackBuffer& track) { SMF::AppendBytes(track, QByteArray("\x00\xFF\x2F\x00", 4)); }

SMF::TrackBuffer ConductorTrack(float tempo, const QList<qint32>& Lengs, const QStringList& Datas,
                                qsizetype count) {
    SMF::TrackBuffer track(1, '\0');
    SMF::AppendMetaText(track, 0x03, QStringLiteral("Master Track"));
    SMF::AppendBytes(track, QByteArray("\x00\xFF\x51\x03", 4));
    // The tempo as the song shows it: 4.8 gives 12,500,000 microseconds, not one less.
    const double bpm = Conventions::AsShown(tempo);
    SMF::Append24BE(track, WholeMicros(bpm, 60.0 / bpm * 1000000.0));
    SMF::AppendBytes(track, QByteArray("\x00\xFF\x58\x04\x04\x02\x18\x08", 8));
    double ticks = kPreMeasure;
    for (qsizetype i = 0; i < count; ++i) {
        if (const std::optional<double> t = RecordTempo(Datas.value(i))) {
            const qint32 value = WholeMicros(*t, 60000000.0 / *t);
            SMF::AppendVarLen(track, Conventions::CLng(ticks));
            SMF::AppendBytes(track, QByteArray("\xFF\x51\x03", 3));
            SMF::Append24BE(track, value);
            ticks = 0;
        }
        // Each element moves on as the event list places the notes, so a change lands where its
        // element starts.
        ticks += Conventions::RoundHalfEven(Lengs.value(i) / 4.0);
    }
    AppendEndOfTrack(track);
    return track;
}

SMF::TrackBuffer VoiceTrack(const QByteArray& text) {
    SMF::TrackBuffer track(1, '\0');
    SMF::AppendMetaText(track, 0x03, QStringLiteral("Voice1"));
    qsizetype at = 0;
    for (qint64 k = 0; at < text.size(); ++k) {
        const QByteArray prefix = "DM:" + Four(k).toLatin1() + ':';
        // Cut by bytes: a two-byte character may be split between two events.
        const QByteArray piece = text.mid(at, kTextEventBytes - prefix.size());
        at += piece.size();
        SMF::AppendBytes(track, QByteArray("\x00\xFF\x01", 3));
        SMF::AppendByte(track, quint8(prefix.size() + piece.size()));
        SMF::AppendBytes(track, prefix + piece);
    }
    const std::pair<quint8, quint8> controllers[] = {{0x63, 0x60}, {0x62, 0x00}, {0x06, 0x00},
                                                     {0x26, 0x00}, {0x62, 0x01}, {0x06, 0x00},
                                                     {0x63, 0x35}, {0x62, 0x02}, {0x06, 0x00}};
    for (const auto& [controller, value] : controllers) {
        SMF::AppendBytes(track, QByteArray("\x00\xB0", 2));
        SMF::AppendByte(track, controller);
        SMF::AppendByte(track, value);
    }
    AppendEndOfTrack(track);
    return track;
}

// ---- Reading ----

// One element being read: its record fields, and what the bend sharing needs: the bend depth, the
// start in file ticks and the tempo there.
struct Working {
    QStringList fields = QStringList(NoteMan::kRecordFields);
    QString bendDepth;
    qint64 start = 0;
    float tempo = 0;
};

// The parts of a lyric handle, split at commas outside double quotes.
QStringList HandleParts(const QString& value) {
    QStringList parts(1);
    bool quoted = false;
    for (const QChar c : value) {
        if (c == u'"') quoted = !quoted;
        if (c == u',' && !quoted) {
            parts.append(QString());
        } else {
            parts.last() += c;
        }
    }
    return parts;
}

// "[ID#0001]" gives "ID#0001".
QString KeyOf(const QString& header) {
    const qsizetype close = header.indexOf(u']');
    return close < 0 ? header.mid(1) : header.mid(1, close - 1);
}

QString KeyName(const QString& line) { return line.section(u'=', 0, 0); }
QString KeyValue(const QString& line) { return line.mid(line.indexOf(u'=') + 1); }

float KeptTempo(float tempo) { return float(SongTempo::Kept(tempo)); }

QString TempoOption(float tempo) { return QStringLiteral("tempo=") + Conventions::Format(tempo, QStringLiteral("0.00")); }

class VsqReader {
public:
    VsqReader(const QStringList& lines, qint16 division, const QStringList& tempos, float fileTempo)
        : lines_(lines),
          division_(division),
          tempos_(tempos),
          tempo_(KeptTempo(SMF::FirstTempoBpm(tempos))),
          fileTempo_(fileTempo),
          tempoMap_(tempos, division) {}

    qint32 Read();
    void Store(QList<qint32>& Lengs, QStringList& Words, QList<qint32>& Notes, QStringList& Datas) const;

private:
    double Ticks(double fileTicks) const { return fileTicks * 1920 / division_; }
    double EventTick(qsizetype k) const;
    double FileSeconds(double tick);
    qint32 Fit(qint32 length, double from, double to, qint32 least);
    void WalkTempos(double tick);
    void AddRests(qint64 start, qint64 length);
    // Every walk stops at the last line: a section that runs past it simply ends there.
    bool IsKeyLine(qsizetype i) const { return i < lines_.size() && lines_[i].contains(u'='); }
    qsizetype ReadEvent(qsizetype i);
    qsizetype ReadHandle(qsizetype i);
    qsizetype ReadBends(qsizetype i);
    void Place(qint32 index, const Working& record);
    void MarkTempo(qint32 index);
    QString FinalRecord(qint32 i, float& previousTempo) const;

    const QStringList& lines_;
    const qint16 division_;
    const QStringList& tempos_;
    float tempo_;
    const float fileTempo_;
    FileTimes::TempoMap tempoMap_;
    float writtenTempo_ = 0;
    // The song's clock, from where its first element starts in the file.
    FileTimes::SongClock clock_;
    qsizetype tempoPos_ = 0;
    QStringList events_;
    qsizetype eventStart_ = 0;
    qsizetype lyricStart_ = 0;
    qint32 n_ = 0;
    QList<qint32> lengs_, notes_;
    QStringList words_;
    QList<Working> records_;
    qint32 pointBudget_ = SmfNoteTrack::kMaxTrackPitchPoints;
};

qint32 VsqReader::Read() {
    for (qsizetype i = 0; i < lines_.size();) {
        const QString& line = lines_[i];
        if (line == u"[EventList]") {
            for (++i; IsKeyLine(i); ++i) events_.append(lines_[i]);
        } else if (line.startsWith(u"[ID#")) {
            i = ReadEvent(i);
        } else if (line.startsWith(u"[h#")) {
            i = ReadHandle(i);
        } else if (line == u"[PitchBendBPList]") {
            i = ReadBends(i + 1);
        } else {
            ++i;
        }
    }
    if (!SongLength::FitsTheRoll(lengs_, n_)) throw SongLength::BadFormat();
    return n_;
}

// The tick of event-list entry k; one whose place lies beyond the song's 32-bit ticks is refused.
double VsqReader::EventTick(qsizetype k) const {
    const double tick = Conventions::Val(KeyName(events_[k]));
    if (!(std::abs(Ticks(tick)) <= std::numeric_limits<qint32>::max())) throw SongLength::BadFormat();
    return tick;
}

// Takes the tempo changes up to tick (in file ticks).
void VsqReader::WalkTempos(double tick) {
    while (tempoPos_ + 1 < tempos_.size() && SMF::TempoEntryTick(tempos_[tempoPos_ + 1]) <= tick) {
        tempo_ = KeptTempo(SMF::TempoEntryBpm(tempos_[++tempoPos_]));
    }
}

// The seconds of a file tick; ticks before the file's start at its first tempo.
double VsqReader::FileSeconds(double tick) {
    const qint64 at = qint64(Conventions::RoundHalfEven(tick));
    if (at >= 0) return tempoMap_.Seconds(at);
    return double(at) * 60.0 / (double(division_) * tempoMap_.At(at).bpm);
}

// The length of an element sung from file tick `from` to `to` at the tempo where it begins, at least
// `least`: the song's clock fits every element to end where the file has it, so neither the rounding of
// an element nor a tempo the song keeps only to two decimals adds up from element to element.
qint32 VsqReader::Fit(qint32 length, double from, double to, qint32 least) {
    const double sungAt = Conventions::Val(Conventions::Format(tempo_, QStringLiteral("0.00")));
    if (n_ == 0) clock_ = FileTimes::SongClock(FileSeconds(from));
    length = std::max(least, clock_.Fit(length, FileSeconds(to), sungAt));
    clock_.Add(length, sungAt);
    return length;
}

// The rest from start (file ticks), length editor ticks long, split where the tempo changes inside
// it: each part carries the tempo where it begins, so the notes after it keep their times.
void VsqReader::AddRests(qint64 start, qint64 length) {
    double from = double(start);
    const double end = from + double(length) * division_ / 1920;
    WalkTempos(from);
    while (length > 0) {
        qint64 part = length;
        double next = end;
        if (tempoPos_ + 1 < tempos_.size()) {
            next = SMF::TempoEntryTick(tempos_[tempoPos_ + 1]);
            const double before = Conventions::RoundHalfEven(Ticks(next - from));
            if (next < end && before >= 1 && before < double(length)) part = qint64(before);
        }
        // A part that ends within two ticks of where the song already is makes no rest.
        const qint32 fitted = Fit(SMF::ElementLength(double(part)), from, part == length ? end : next, 0);
        if (fitted > 0) {
            Working r;
            r.start = qint64(Conventions::RoundHalfEven(from));
            r.tempo = tempo_;
            Place(n_, r);
            lengs_[n_] = fitted;
            notes_[n_] = 36;
            words_[n_] = QStringLiteral("R");
            MarkTempo(n_++);
        }
        length -= part;
        if (length > 0) {
            from = next;
            WalkTempos(from);
        }
    }
}

// Makes index the element being read, from nothing: a dropped element's place is taken whole.
void VsqReader::Place(qint32 index, const Working& record) {
    const qsizetype size = qsizetype(index) + 1;
    lengs_.resize(size);
    notes_.resize(size);
    words_.resize(size);
    records_.resize(size);
    lengs_[index] = 0;
    notes_[index] = 0;
    words_[index].clear();
    records_[index] = record;
}

// The tempo option goes on the element of the event that brought the tempo.
void VsqReader::MarkTempo(qint32 index) {
    if (tempo_ == writtenTempo_) return;
    records_[index].fields[5] = TempoOption(tempo_);
    writtenTempo_ = tempo_;
}

qsizetype VsqReader::ReadEvent(qsizetype i) {
    const QString key = KeyOf(lines_[i++]);
    qsizetype k = eventStart_;
    while (k < events_.size() && KeyValue(events_[k]) != key) ++k;
    if (k >= events_.size()) return i;  // an event the list does not place is passed over
    eventStart_ = k;
    const qint64 t = qint64(Conventions::RoundHalfEven(EventTick(k)));
    const qint64 gapToNext =
        k + 1 < events_.size() ? qint64(Conventions::RoundHalfEven(Ticks(EventTick(k + 1) - double(t)))) : -1;
    WalkTempos(double(t));

    Working w;
    w.start = t;
    w.tempo = tempo_;
    Place(n_, w);
    double fileLength = 0;
    for (; IsKeyLine(i); ++i) {
        const QString name = KeyName(lines_[i]);
        const QString value = KeyValue(lines_[i]);
        if (name == u"Type") {
            if (value != u"Anote") {
                words_[n_] = QStringLiteral("R");
                notes_[n_] = 36;
            }
        } else if (name == u"Length") {
            fileLength = Conventions::Val(value);
            if (!(fileLength >= 0)) throw SongLength::BadFormat();
            lengs_[n_] = SMF::ElementLength(Ticks(fileLength));
        } else if (name == u"Note#") {
            const double note = Conventions::Val(value);
            if (!(note >= kLowestNote && note <= kHighestNote)) throw SongLength::BadFormat();
            notes_[n_] = Conventions::CLng(note - 24);
        } else if (name == u"Dynamics") {
            records_[n_].fields[1] = value;
        } else if (name == u"LyricHandle") {
            words_[n_] = value;
        } else if (name == u"PMBendDepth") {
            records_[n_].bendDepth = value;
        }
    }

    qint64 rest = 0;
    if (gapToNext > 0) {
        const qint64 left = gapToNext - lengs_[n_];
        if (left >= 40) {
            rest = left;
        } else {
            // A gap too short for a rest goes to the element, as an overlap is cut from it: either
            // way it ends where the next event starts, so the events after it keep their times.
            lengs_[n_] = qint32(gapToNext);
        }
    }
    // An element shorter than a tick is dropped; the rest after it, if any, takes its place.
    const bool kept = lengs_[n_] >= 1;
    if (kept) {
        const double end = rest == 0 && gapToNext > 0 ? EventTick(k + 1) : double(t) + fileLength;
        // A note keeps what it needs to be seen and chosen in the piano roll, and the next element makes
        // it up; a rest that the song has already sung takes no place.
        lengs_[n_] = Fit(lengs_[n_], double(t), end, NoteMan::IsRest(words_[n_]) ? 0 : SongLength::kStep);
        if (lengs_[n_] > 0) MarkTempo(n_++);
    }
    // The rest starts where the note ends, so the note keeps the bends inside it.
    if (rest > 0) AddRests(t + (kept ? qint64(Conventions::RoundHalfEven(fileLength)) : 0), rest);
    return i;
}

qsizetype VsqReader::ReadHandle(qsizetype i) {
    const QString key = KeyOf(lines_[i++]);
    for (; IsKeyLine(i); ++i) {
        if (KeyName(lines_[i]) != u"L0") continue;
        const QStringList parts = HandleParts(KeyValue(lines_[i]));
        QString lyric = Conventions::Trim(QString(parts[0]).remove(u'"'));
        if (lyric.contains(QChar(0))) lyric = QString(parts.value(1)).remove(u'"').remove(u' ');
        for (qsizetype e = lyricStart_; e < n_; ++e) {
            if (words_[e] != key) continue;
            lyricStart_ = e;
            words_[e] = lyric;
        }
    }
    return i;
}

qsizetype VsqReader::ReadBends(qsizetype i) {
    for (qint32 e = 0; e < n_; ++e) {
        const bool last = e + 1 == n_;
        const qint64 t0 = records_[e].start;
        const qint64 t1 = last ? -1 : records_[e + 1].start;
        QStringList points;
        for (; IsKeyLine(i); ++i) {
            const double tick = Conventions::Val(KeyName(lines_[i]));
            if (!last && tick < double(t0)) continue;
            // A point at the next element's start belongs to it.
            if (!last && tick >= double(t1)) break;
            points << Conventions::DoubleText(tick - double(t0)) + u' ' + KeyValue(lines_[i]);
        }
        Working& w = records_[e];
        if (points.isEmpty() || Conventions::Val(w.bendDepth) == 0) continue;
        // A bend far after the start must not make millions of points.
        const qint32 budget = std::min(SmfNoteTrack::kMaxPitchPoints, std::max(pointBudget_, 1));
        w.fields[3] = SmfNoteTrack::BendsToPitchList(points.join(u','), division_,
                                                     Conventions::CInt(Conventions::Val(w.bendDepth)), w.tempo,
                                                     budget);
        pointBudget_ -= qint32(w.fields[3].count(u' '));
    }
    return i;
}

// The record as the song keeps it: six fields, and for a note the defaults a new note gets.
QString VsqReader::FinalRecord(qint32 i, float& previousTempo) const {
    QString record = NoteMan::JoinRecord(records_[i].fields);
    if (NoteMan::IsRest(words_[i])) return record;
    const AppSettings& app = GlobalSettings::App();
    if (app.Mode2) {
        if (!app.Mode2PBS.isEmpty() && !app.Mode2PBW.isEmpty() && i > 0) {
            const QString before = NoteMan::GetNoteOption(NoteMan::JoinRecord(records_[i - 1].fields),
                                                          QStringLiteral("tempo"));
            if (!before.isEmpty()) previousTempo = float(Conventions::Val(before));
            const QString own = NoteMan::GetNoteOption(record, QStringLiteral("tempo"));
            const float noteTempo = own.isEmpty() ? previousTempo : float(Conventions::Val(own));
            if (!NoteMan::IsRest(words_[i - 1])) {
                const double ratio = std::pow(2.0, std::abs(notes_[i - 1] - notes_[i]) / 12.0);
                double pbs = Conventions::Val(app.Mode2PBS) * ratio;
                double pbw = Conventions::Val(app.Mode2PBW) * ratio;
                const double half1 = Conventions::Divide(lengs_[i - 1] * 31.25, previousTempo) * 0.5;
                if (-pbs > half1) pbs = -half1;
                const double half2 = Conventions::Divide(lengs_[i] * 31.25, noteTempo) * 0.5;
                if (pbw + pbs > half2) pbw = half2 - pbs;
                NoteMan::SetNoteOption(record, QStringLiteral("PBS"),
                                       QString::number(Conventions::CLng(std::floor(pbs))));
                NoteMan::SetNoteOption(record, QStringLiteral("PBW"),
                                       QString::number(Conventions::CLng(std::floor(pbw))));
            }
        }
        if (lengs_[i] > app.Mode2VBRExclude) NoteMan::SetNoteOption(record, QStringLiteral("VBR"), app.Mode2VBR);
    }
    if (!app.DefaultEnv.isEmpty()) NoteMan::SetNoteOption(record, QStringLiteral("env"), app.DefaultEnv);
    NoteMan::SetNoteParams(record, app.DefaultVolume, app.DefaultModulation, app.DefaultFlags);
    return record;
}

void VsqReader::Store(QList<qint32>& Lengs, QStringList& Words, QList<qint32>& Notes, QStringList& Datas) const {
    QStringList datas;
    float previousTempo = fileTempo_;
    for (qint32 i = 0; i < n_; ++i) datas << FinalRecord(i, previousTempo);
    Lengs = lengs_.mid(0, n_);
    Notes = notes_.mid(0, n_);
    Words = words_.mid(0, n_);
    Datas = datas;
    // An empty song keeps one spare element in its other arrays.
    if (n_ == 0) {
        Lengs = {0};
        Notes = {0};
        Datas = {QString()};
    }
}

}  // namespace

QString KanaToPhonetic(const QString& lyric) {
    static const QHash<QString, QString> table = [] {
        const std::pair<const char16_t*, const char16_t*> pairs[] = {
        {u"あ", u"a"},
        {u"ぁ", u"h\\ a"},
        {u"ぃ", u"h\\ i"},
        {u"い", u"i"},
        {u"いぇ", u"j e"},
        {u"ぅ", u"h\\ M"},
        {u"う", u"M"},
        {u"うぃ", u"w i"},
        {u"うぇ", u"w e"},
        {u"え", u"e"},
        {u"ぇ", u"h\\ e"},
        {u"ぉ", u"h\\ o"},
        {u"お", u"o"},
        {u"が", u"g a"},
        {u"か", u"k a"},
        {u"か゜", u"N a"},
        {u"ぎ", u"g' i"},
        {u"き", u"k' i"},
        {u"き゜", u"N' i"},
        {u"き゜ぇ", u"N' e"},
        {u"ぎゃ", u"g' a"},
        {u"きゃ", u"k' a"},
        {u"き゜ゃ", u"N' a"},
        {u"ぎゅ", u"g' M"},
        {u"きゅ", u"k' M"},
        {u"き゜ゅ", u"N' M"},
        {u"ぎょ", u"g' o"},
        {u"きょ", u"k' o"},
        {u"き゜ょ", u"N' o"},
        {u"ぐ", u"g M"},
        {u"く", u"k M"},
        {u"く゜", u"N M"},
        {u"げ", u"g e"},
        {u"け", u"k e"},
        {u"け゜", u"N e"},
        {u"ご", u"g o"},
        {u"こ", u"k o"},
        {u"こ゜", u"N o"},
        {u"ざ", u"dz a"},
        {u"さ", u"s a"},
        {u"じ", u"dZ i"},
        {u"し", u"S i"},
        {u"じぇ", u"dZ e"},
        {u"しぇ", u"S e"},
        {u"じゃ", u"dZ a"},
        {u"しゃ", u"S a"},
        {u"じゅ", u"dZ M"},
        {u"しゅ", u"S M"},
        {u"じょ", u"dZ o"},
        {u"しょ", u"S o"},
        {u"ず", u"dz M"},
        {u"す", u"s M"},
        {u"ずぃ", u"dz i"},
        {u"すぃ", u"s i"},
        {u"ぜ", u"dz e"},
        {u"せ", u"s e"},
        {u"ぞ", u"dz o"},
        {u"そ", u"s o"},
        {u"だ", u"d a"},
        {u"た", u"t a"},
        {u"ぢ", u"d i"},
        {u"ち", u"tS i"},
        {u"ちぇ", u"tS e"},
        {u"ちゃ", u"tS a"},
        {u"ちゅ", u"tS M"},
        {u"ちょ", u"tS o"},
        {u"づ", u"d M"},
        {u"つ", u"ts M"},
        {u"つぃ", u"ts i"},
        {u"で", u"d e"},
        {u"て", u"t e"},
        {u"でぃ", u"d' i"},
        {u"でゅ", u"d' M"},
        {u"ど", u"d o"},
        {u"と", u"t o"},
        {u"な", u"n a"},
        {u"に", u"J i"},
        {u"にぇ", u"J e"},
        {u"にゃ", u"J a"},
        {u"にゅ", u"J M"},
        {u"にょ", u"J o"},
        {u"ぬ", u"n M"},
        {u"ね", u"n e"},
        {u"の", u"n o"},
        {u"ば", u"b a"},
        {u"は", u"h a"},
        {u"ぱ", u"p a"},
        {u"び", u"b' i"},
        {u"ひ", u"C i"},
        {u"ぴ", u"p' i"},
        {u"びぇ", u"b' e"},
        {u"ひぇ", u"C e"},
        {u"ぴぇ", u"p' e"},
        {u"びゃ", u"b' a"},
        {u"ひゃ", u"C a"},
        {u"ぴゃ", u"p' a"},
        {u"びゅ", u"b' M"},
        {u"ひゅ", u"C M"},
        {u"ぴゅ", u"p' M"},
        {u"びょ", u"b' o"},
        {u"ひょ", u"C o"},
        {u"ぴょ", u"p' o"},
        {u"ぶ", u"b M"},
        {u"ぷ", u"p M"},
        {u"ふ", u"p\\ M"},
        {u"ふぁ", u"p\\ a"},
        {u"ふぃ", u"p\\' M"},
        {u"ふぇ", u"p\\ e"},
        {u"ふぉ", u"p\\ o"},
        {u"ふゅ", u"p\\' M"},
        {u"べ", u"b e"},
        {u"へ", u"h e"},
        {u"ぺ", u"p e"},
        {u"ぼ", u"b o"},
        {u"ほ", u"h o"},
        {u"ぽ", u"p o"},
        {u"ま", u"m a"},
        {u"み", u"m' i"},
        {u"みぇ", u"m' e"},
        {u"みゃ", u"m' a"},
        {u"みゅ", u"m' M"},
        {u"みょ", u"m' o"},
        {u"む", u"m M"},
        {u"め", u"m e"},
        {u"も", u"m o"},
        {u"や", u"j a"},
        {u"ゆ", u"j M"},
        {u"よ", u"j o"},
        {u"ら", u"4 a"},
        {u"り", u"4' i"},
        {u"りゃ", u"4' a"},
        {u"りゅ", u"4' M"},
        {u"りょ", u"4' o"},
        {u"る", u"4 M"},
        {u"れ", u"4 e"},
        {u"ろ", u"4 o"},
        {u"わ", u"w a"},
        {u"を", u"w o"},
        {u"ん", u"N"},
        {u"吸1", u"br1"},
        {u"吸2", u"br2"},
        {u"吸3", u"br3"},
        {u"吐1", u"br4"},
        {u"吐2", u"br5"}
        };
        QHash<QString, QString> t;
        for (const auto& [kana, symbol] : pairs) t.insert(QString::fromUtf16(kana), QString::fromUtf16(symbol));
        return t;
    }();
    return table.value(lyric, QStringLiteral("a"));
}

QString VsqText(const QList<qint32>& Lengs, const QStringList& Words, const QList<qint32>& Notes,
                const QStringList& Datas) {
    QString events = QStringLiteral("[EventList]\n0=ID#0000\n");
    QString notes = QStringLiteral("[ID#0000]\nType=Singer\nIconHandle=h#0000\n");
    QString handles = QStringLiteral(
        "[h#0000]\nIconID=$07010000\nIDS=Voko\nOriginal=0\nCaption=\nlength=1\nLanguage=0\nProgram=0\n");
    qint64 position = kPreMeasure;
    qint64 k = 0;
    for (qsizetype i = 0; i < Words.size(); ++i) {
        const QString& lyric = Words[i];
        const qint32 length = Lengs.value(i);
        if (!NoteMan::IsRest(lyric)) {
            QString dynamics = NoteMan::SplitRecord(Datas.value(i))[1];
            // A line break would end the line and could start a section of its own.
            for (const QString& text : {lyric, dynamics}) {
                if (text.contains(u'\r') || text.contains(u'\n')) {
                    throw RuntimeError(ErrInvalidCall,
                                       QStringLiteral("ノート %1「%2」の歌詞か音量に改行が含まれています。")
                                           .arg(i)
                                           .arg(QString(lyric).replace(u'\r', u' ').replace(u'\n', u' ')));
                }
            }
            if (dynamics.isEmpty()) {
                dynamics = QStringLiteral("100");
            } else if (Conventions::Val(dynamics) > 127) {
                dynamics = QStringLiteral("127");
            }
            ++k;
            events += QString::number(position) + QStringLiteral("=ID#") + Four(k) + u'\n';
            notes += QStringLiteral("[ID#") + Four(k) + QStringLiteral("]\nType=Anote\nLength=") +
                     Conventions::DoubleText(length / 4.0) + QStringLiteral("\nNote#=") +
                     QString::number(qint64(Notes.value(i)) + 24) + QStringLiteral("\nDynamics=") + dynamics +
                     QStringLiteral("\nPMBendDepth=10\nPMBendLength=5\nPMbPortamentoUse=0\nDEMdecGainRate=0\n"
                                    "DEMaccent=0\nLyricHandle=h#") +
                     Four(k) + u'\n';
            handles += QStringLiteral("[h#") + Four(k) + QStringLiteral("]\nL0=\"") + lyric +
                       QStringLiteral("\",\"") + KanaToPhonetic(lyric) + QStringLiteral("\",0.000000,64,0,0\n");
        }
        position += qint64(Conventions::RoundHalfEven(length / 4.0));
    }
    events += QString::number(position) + QStringLiteral("=EOS\n");
    const QString head = QStringLiteral(
        "[Common]\nVersion=DSB301\nName=メイン\nColor=181,162,123\nDynamicsMode=1\nPlayMode=1\n[Master]\n"
        "PreMeasure=1\n[Mixer]\nMasterFeder=0\nMasterPanpot=0\nMasterMute=0\nOutputMode=0\nTracks=1\nFeder0=0\n"
        "Panpot0=0\nMute0=0\nSolo0=0\n");
    return head + events + notes + handles;
}

void WriteVsqFile(float Tempo, const QList<qint32>& Lengs, const QStringList& Words, const QList<qint32>& Notes,
                  const QStringList& Datas, const QString& path) {
    if (Words.isEmpty()) return;
    QByteArray file("MThd");
    SMF::AppendLongBE(file, 6);
    SMF::AppendIntBE(file, 1);
    SMF::AppendIntBE(file, 2);
    SMF::AppendIntBE(file, 480);
    SMF::AppendTrackChunk(file, ConductorTrack(Tempo, Lengs, Datas, Words.size()));
    SMF::AppendTrackChunk(file, VoiceTrack(Codepage::ToAnsi(VsqText(Lengs, Words, Notes, Datas))));
    Fs::WriteAllAtomic(path, file);
}

qint32 ReadVsqSong(const QString& path, float& Tempo, QList<qint32>& Lengs, QStringList& Words,
                   QList<qint32>& Notes, QStringList& Datas, qint16& track) {
    SmfInput in = SmfInput::Open(path);
    qint16 tracks = 0;
    qint16 division = 0;
    if (!SMF::ReadHeader(in, tracks, division)) return -1;
    QStringList tempos;
    QList<QByteArray> texts;
    if (SMF::ReadTrackChunkBytes(in, tempos, texts) == -1 || in.AtFileEnd()) return 0;
    if (track > tracks || track < 2) track = 2;
    const float fileTempo = tempos.isEmpty() ? Tempo : KeptTempo(SMF::TempoEntryBpm(tempos.first()));
    for (qint16 i = 2; i < track; ++i) {
        texts.clear();
        SMF::ReadTrackChunkBytes(in, tempos, texts);
    }
    texts.clear();
    if (SMF::ReadTrackChunkBytes(in, tempos, texts) == -1) return 0;
    if (tempos.isEmpty() || division <= 0) throw SongLength::BadFormat();
    // Joined as bytes before decoding: a character the writer cut between two events comes back whole.
    QByteArray text;
    for (const QByteArray& event : texts) {
        if (!event.startsWith("DM:")) continue;
        // The counter has four digits or more: the text begins after the colon that ends it.
        const qsizetype colon = event.indexOf(':', 3);
        if (colon >= 0) text += event.mid(colon + 1);
    }
    const QStringList lines = Codepage::FromAnsi(text).split(u'\n');
    VsqReader reader(lines, division, tempos, fileTempo);
    const qint32 n = reader.Read();
    reader.Store(Lengs, Words, Notes, Datas);
    Tempo = fileTempo;
    return n;
}

}  // namespace VSQ
