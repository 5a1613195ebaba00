// Reading one track of a Standard MIDI File into song elements.
#include "SmfNoteTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Codepage.h"
#include "Conventions.h"
#include "FileTimes.h"
#include "GlobalSettings.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SMF.h"
#include "SongLength.h"

namespace SmfNoteTrack {
namespace {

// One pitch-bend event of a note: file ticks since the note-on, and the bend around the centre.
struct Bend {
    double gap;
    double value;
};

// An element of the song being made: the tempo it is sung at, its option when the song's tempo
// changes there, and its length.
struct Planned {
    float tempo;
    QString option;
    double sungAt;
    qint32 length;
};

QString PitchList(const std::vector<Bend>& bends, qint16 division, qint16 sensitivity, float tempo,
                  qint32 maxPoints, qint32* pointsMade) {
    if (bends.size() < 2) return {};
    if (division == 0) throw RuntimeError(ErrDivZero);
    // Each bend is taken at the first point not before it, even when a later bend in the list lies
    // earlier (bends after a note off count from the next close); at one point they apply in list order.
    // A bend past the last point that will be made is never taken.
    const qint64 never = qint64(maxPoints) + 1;
    std::vector<std::pair<qint64, size_t>> order;
    for (size_t j = 0; j < bends.size(); ++j) {
        const double quarters = bends[j].gap / division;
        qint64 p = quarters > 0 ? qint64(std::min(std::ceil(quarters * 96), double(never))) : 0;
        while (p > 0 && quarters <= (p - 1) / 96.0) --p;
        while (p < never && quarters > p / 96.0) ++p;
        order.emplace_back(p, j);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString out;
    QString current = QStringLiteral("0");
    size_t next = 0;
    qint32 points = 0;
    for (qint64 p = 0;; ++p) {
        while (next < order.size() && order[next].first <= p) {
            const Bend& bend = bends[order[next].second];
            const float cents = float(bend.value * 100.0 * sensitivity / 8192.0);
            const float cut = float(std::floor(double(cents) * 100) / 100);
            current = Conventions::FloatText(cut);
            ++next;
        }
        if (p == 0) {
            out = current + u'Q' + Conventions::Format(tempo, QStringLiteral("0.00"));
        } else {
            out += u' ';
            out += current;
        }
        ++points;
        if (next == bends.size() || points >= maxPoints) break;
    }
    out += u' ' + current + u' ' + current;
    if (pointsMade) *pointsMade = points;
    return out;
}

std::vector<Bend> ParseBends(const QString& bends) {
    std::vector<Bend> out;
    if (bends.isEmpty()) return out;
    for (const QString& item : bends.split(u',')) {
        out.push_back(
            {Conventions::Val(item.section(u' ', 0, 0)), Conventions::Val(item.section(u' ', 1, 1))});
    }
    return out;
}

class NoteTrackReader {
public:
    NoteTrackReader(SmfInput& in, qint16 division, qint32& n, QStringList& tempos, QList<qint32>& Lengs,
                    QStringList& Words, QList<qint32>& Notes, QStringList& Datas)
        : in_(in),
          division_(division),
          n_(n),
          tempos_(tempos),
          Lengs_(Lengs),
          Words_(Words),
          Notes_(Notes),
          Datas_(Datas) {}

    qint32 Read();

private:
    qint32 Ticks(double fileTicks) const { return SMF::ElementLength(factor_ * fileTicks); }
    void Append(qint32 note, const QString& word, qint32 length, const QString& data);
    static QString RestRecord(const QString& option) { return QString(5, u'\t') + option; }
    std::pair<float, QString> SongTempoAt(qint64 tick) const;
    Planned Plan(qint64 from, qint64 to);
    void Commit(const Planned& planned, qint32 note, const QString& word, qint32 length, const QString& data);
    void SplitGap();
    bool ReadMeta();
    void ReadText(const QString& text);
    void SetItemTempo(const QString& value);
    void NoteOn(quint8 note, quint8 velocity);
    void CloseNote(const QString& word, quint8 velocity);
    void ApplyMode2(qint32 index, double tempo);
    void ReadController();

    SmfInput& in_;
    qint16 division_;
    qint32& n_;
    QStringList& tempos_;
    QList<qint32>& Lengs_;
    QStringList& Words_;
    QList<qint32>& Notes_;
    QStringList& Datas_;

    double factor_ = 0;
    qint32 tick_ = 0;
    qint32 gap_ = 0;
    // The file's tempo changes; the track's own and its "tempo" items join them as they are read.
    std::optional<FileTimes::TempoMap> tempoMap_;
    std::optional<QString> itemTempo_;  // a "tempo" item met between notes, for the next note
    // The song made so far: the tempo of its last element (none before the first, so the first
    // always carries one), the value it is sung at, and its length in seconds.
    std::optional<float> songTempo_;
    double songTempoValue_ = 0;
    FileTimes::SongClock songClock_;
    // The next element takes the tempo of this tick when it lies after the element's start: a tempo
    // change less than half a tick into a gap.
    qint64 tempoFloor_ = std::numeric_limits<qint64>::min();
    quint8 key_ = 36;
    quint8 sounding_ = 0;
    QString lyric_ = QStringLiteral("あ");
    QString lyricAtNoteOn_;
    QStringList template_;  // the sounding note's six fields; field 3 takes its pitch list
    QString envStp_;        // the sounding note's env and stp items
    QString offset_, mod_, flag_, envText_, stpText_, pitchText_;
    std::vector<Bend> bends_;
    qint16 sensitivity_ = 2;
    quint8 parameterHigh_ = 0;
    quint8 parameterLow_ = 0;
    // The last pitch list made from the bends, reused while they and its inputs stay the same.
    struct BendListKey {
        size_t bends;
        qint16 sensitivity;
        float tempo;
        bool operator==(const BendListKey&) const = default;
    };
    QString bendList_;
    std::optional<BendListKey> bendListKey_;
    qint32 pointBudget_ = kMaxTrackPitchPoints;
    quint8 runningStatus_ = 0;
};

void NoteTrackReader::Append(qint32 note, const QString& word, qint32 length, const QString& data) {
    const qsizetype size = qsizetype(n_) + 1;
    Notes_.resize(size);
    Lengs_.resize(size);
    Words_.resize(size);
    Datas_.resize(size);
    Notes_[n_] = note;
    Words_[n_] = word;
    Lengs_[n_] = length;
    Datas_[n_] = data;
    n_ = qint32(size);
}

// The tempo an element beginning at tick is sung at, and the text of its option.
std::pair<float, QString> NoteTrackReader::SongTempoAt(qint64 tick) const {
    const float tempo = tempoMap_->At(tick).kept;
    return {tempo, Conventions::Format(tempo, QStringLiteral("0.00"))};
}

// The element from file tick `from` to `to` carries the tempo where it begins when the song's tempo changes
// there, and ends where the file has it (a tempo change inside it, a tempo the song cannot keep).
Planned NoteTrackReader::Plan(qint64 from, qint64 to) {
    const auto [tempo, value] = SongTempoAt(std::max(from, tempoFloor_));
    Planned planned{tempo, {}, songTempoValue_, Ticks(double(to - from))};
    if (!songTempo_ || tempo != *songTempo_) {
        planned.option = QStringLiteral("tempo=") + value;
        planned.sungAt = Conventions::Val(value);
    }
    planned.length = songClock_.Fit(planned.length, tempoMap_->Seconds(to), planned.sungAt);
    return planned;
}

void NoteTrackReader::Commit(const Planned& planned, qint32 note, const QString& word, qint32 length,
                             const QString& data) {
    if (!planned.option.isEmpty()) {
        songTempo_ = planned.tempo;
        songTempoValue_ = planned.sungAt;
    }
    Append(note, word, length, data);
    songClock_.Add(length, planned.sungAt);
    tempoFloor_ = std::numeric_limits<qint64>::min();
}

// A gap that holds tempo changes is split where they lie, so each rest carries the tempo where it
// begins. A part of less than half a tick is no rest: the element after it takes its tempo.
void NoteTrackReader::SplitGap() {
    for (;;) {
        const qint64 from = qint64(tick_) - gap_;
        const FileTimes::TempoChange* next = tempoMap_->After(std::max(from, tempoFloor_));
        if (!next || next->tick >= tick_) return;
        const qint64 at = next->tick;
        if (Ticks(double(at - from)) < 1) {
            tempoFloor_ = at;
            continue;
        }
        const Planned planned = Plan(from, at);
        if (planned.length >= 1)
            Commit(planned, key_, QStringLiteral(" "), planned.length, RestRecord(planned.option));
        gap_ = qint32(tick_ - at);
    }
}

void NoteTrackReader::ReadText(const QString& text) {
    const QString pitchKey = QStringLiteral("pitch=");
    const qsizetype pitchAt = text.indexOf(pitchKey);
    if (pitchAt >= 0) {
        pitchText_ = text.mid(pitchAt + pitchKey.size());
        return;
    }
    FindTextItem(text, QStringLiteral("offset"), offset_);
    FindTextItem(text, QStringLiteral("mod"), mod_);
    FindTextItem(text, QStringLiteral("flag"), flag_);
    QString value;
    if (FindTextItem(text, QStringLiteral("tempo"), value)) {
        // Between notes the item belongs to the next note, not to the rest before it.
        if (sounding_ == 0) {
            itemTempo_ = value;
        } else {
            SetItemTempo(value);
        }
    }
    if (FindTextItem(text, QStringLiteral("env"), value)) envText_ = QStringLiteral(" env=") + value;
    if (FindTextItem(text, QStringLiteral("stp"), value)) stpText_ = QStringLiteral(" stp=") + value;
}

// False at the end of the track.
bool NoteTrackReader::ReadMeta() {
    quint8 type = 0;
    const QByteArray data = SMF::ReadMetaEvent(in_, type);
    if (type == 0x2F) return false;
    if (type == 0x51) {
        tempos_.append(SMF::TempoEntry(tick_, data));
        tempoMap_->Add(tempos_.last());
    } else if (type == 1) {
        // Tabs and line breaks would split the record or the song script line they end up in.
        ReadText(NoteMan::CleanField(Codepage::FromAnsi(data)));
    } else if (type == 5) {
        lyric_ = NoteMan::CleanField(Codepage::FromAnsi(data));
    }
    return true;
}

// A "tempo" item changes the tempo from here on, as a tempo event would.
void NoteTrackReader::SetItemTempo(const QString& value) {
    const double tempo = Conventions::Val(value);
    if (tempo > 0) tempoMap_->Add(tick_, tempo);
}

void NoteTrackReader::NoteOn(quint8 note, quint8 velocity) {
    bool gapOnTheNote = false;
    if (gap_ > 0) {
        if (sounding_ == 0) SplitGap();
        if (factor_ * gap_ < 40 && n_ > 0 && !songTempo_) {
            // The song's own last element stays as it is: the new note takes the gap and is fitted
            // from the gap's start, sung at the note's tempo, so every later note comes at its time.
            gapOnTheNote = true;
        } else if (factor_ * gap_ < 40 && n_ > 0) {
            // The element sings the gap at its own tempo, whatever the file's is over the gap: it
            // ends where the next note begins in the file.
            songClock_.Reopen();
            Lengs_[n_ - 1] = std::max(SongLength::kStep,
                                      songClock_.Fit(SMF::ElementLength(Lengs_[n_ - 1] + factor_ * gap_),
                                                     tempoMap_->Seconds(tick_), songTempoValue_));
            songClock_.Add(Lengs_[n_ - 1], songTempoValue_);
            gap_ = 0;
        } else if (sounding_ != 0) {
            CloseNote(lyric_, velocity);
        } else {
            // Less than half a tick before the first note: no rest, its tempo goes on the note.
            if (Ticks(gap_) >= 1) {
                const Planned planned = Plan(qint64(tick_) - gap_, tick_);
                if (planned.length >= 1)
                    Commit(planned, key_, QStringLiteral("R"), planned.length, RestRecord(planned.option));
            }
            gap_ = 0;
        }
    }
    tempoFloor_ = gapOnTheNote ? qint64(tick_) : std::numeric_limits<qint64>::min();
    if (itemTempo_) {
        SetItemTempo(*itemTempo_);
        itemTempo_.reset();
    }
    lyricAtNoteOn_ = lyric_;
    key_ = note;
    sounding_ = velocity;
    envStp_ = envText_ + stpText_;
    template_ = {offset_, QString::number(velocity), mod_, QString(), flag_, QString()};
    bends_.clear();
    bendListKey_.reset();
}

// A pitch transition from the previous note, kept within both notes' halves, and a vibrato.
void NoteTrackReader::ApplyMode2(qint32 index, double tempo) {
    const AppSettings& app = GlobalSettings::App();
    QString& record = Datas_[index];
    if (!app.Mode2PBS.isEmpty() && !app.Mode2PBW.isEmpty() && index > 0 &&
        !NoteMan::IsRest(Words_[index - 1])) {
        const double r = std::pow(2.0, std::abs(Notes_[index - 1] - Notes_[index]) / 12.0);
        float s = float(Conventions::Val(app.Mode2PBS) * r);
        float w = float(Conventions::Val(app.Mode2PBW) * r);
        const float h1 = float(Conventions::Divide(Lengs_[index - 1] * 31.25, tempo) * 0.5);
        if (-s > h1) s = -h1;
        const float h2 = float(Conventions::Divide(Lengs_[index] * 31.25, tempo) * 0.5);
        if (w + s > h2) w = h2 - s;
        NoteMan::SetNoteOption(record, QStringLiteral("PBS"), Conventions::FloatText(std::floor(s)));
        NoteMan::SetNoteOption(record, QStringLiteral("PBW"), Conventions::FloatText(std::floor(w)));
    }
    if (!NoteMan::IsRest(Words_[index]) && Lengs_[index] > app.Mode2VBRExclude) {
        NoteMan::SetNoteOption(record, QStringLiteral("VBR"), app.Mode2VBR);
    }
}

void NoteTrackReader::CloseNote(const QString& word, quint8 velocity) {
    // A further note off spans the gap since the last element: its tempo changes split it first.
    if (sounding_ == 0) SplitGap();
    const Planned planned = Plan(qint64(tick_) - gap_, tick_);
    QString pitch = pitchText_;
    if (pitch.isEmpty() && !bends_.empty()) {
        // Further closes of one sounding note share its list instead of building it again.
        const BendListKey key{bends_.size(), sensitivity_, planned.tempo};
        if (!bendListKey_ || !(*bendListKey_ == key)) {
            qint32 made = 0;
            bendList_ = PitchList(bends_, division_, sensitivity_, planned.tempo,
                                  std::min(kMaxPitchPoints, std::max(pointBudget_, 1)), &made);
            pointBudget_ -= made;
            bendListKey_ = key;
        }
        pitch = bendList_;
    }
    QString record;
    if (!template_.isEmpty()) {
        QStringList fields = template_;
        fields[3] = pitch;
        QString options = Conventions::Trim(planned.option + envStp_);
        fields[5] = options.replace(u' ', NoteMan::kItemSeparator).replace(u',', u' ');
        record = fields.join(u'\t');
    } else if (!planned.option.isEmpty()) {
        NoteMan::SetNoteOption(record, QStringLiteral("tempo"), planned.option.mid(6));
    }
    const qint32 index = n_;
    // The next element makes up what a note needs to be seen and chosen in the piano roll.
    Commit(planned, key_, word, std::max(SongLength::kStep, planned.length), record);
    const AppSettings& app = GlobalSettings::App();
    if (app.Mode2) ApplyMode2(index, planned.sungAt);
    NoteMan::SetNoteOption(Datas_[index], QStringLiteral("env"), app.DefaultEnv);
    NoteMan::SetNoteParams(Datas_[index], app.DefaultVolume, app.DefaultModulation, app.DefaultFlags);
    offset_.clear();
    mod_.clear();
    flag_.clear();
    envText_.clear();
    stpText_.clear();
    pitchText_.clear();
    gap_ = 0;
    sounding_ = velocity;
}

void NoteTrackReader::ReadController() {
    const quint8 controller = in_.ReadByte();
    const quint8 value = in_.ReadByte();
    if (controller == 101) {
        parameterHigh_ = value;
    } else if (controller == 100) {
        parameterLow_ = value;
    } else if (controller == 6 && parameterHigh_ == 0 && parameterLow_ == 0) {
        sensitivity_ = value;
    }
}

qint32 NoteTrackReader::Read() {
    if (in_.ReadBytes(4) != "MTrk") {
        in_.Close();
        return -1;
    }
    in_.EnterChunk(SMF::ReadLongBE(in_));
    factor_ = float(Conventions::Divide(1920, division_));
    tempoMap_.emplace(tempos_, division_);
    while (!in_.AtEnd()) {
        const qint32 delta = SMF::ReadVarLen(in_);
        // A tick past 32 bits is no place in a song.
        if (__builtin_add_overflow(tick_, delta, &tick_) || __builtin_add_overflow(gap_, delta, &gap_))
            throw SongLength::BadFormat();
        if (in_.AtEnd()) break;  // a delta time cut off with the chunk
        const quint8 status = SMF::ReadStatus(in_, runningStatus_);
        if (status == 0xFF) {
            if (!ReadMeta()) break;
        } else if (status >= 0x80 && status <= 0x9F) {
            const quint8 byte = in_.ReadByte();
            quint8 velocity = in_.ReadByte();
            if (status <= 0x8F) velocity = 0;
            const quint8 note = byte >= 24 ? byte - 24 : byte >= 12 ? byte - 12 : byte;
            if (velocity > 0) {
                NoteOn(note, velocity);
            } else if (note == key_) {
                CloseNote(lyricAtNoteOn_, 0);
            }
        } else if (status >= 0xE0 && status <= 0xEF) {
            const quint8 low = in_.ReadByte();
            const quint8 high = in_.ReadByte();
            bends_.push_back({double(gap_), double(high * 128 + low - 8192)});
        } else if (status >= 0xB0 && status <= 0xBF) {
            ReadController();
        } else {
            SMF::SkipEventData(in_, status);
        }
    }
    in_.LeaveChunk();
    if (!SongLength::FitsTheRoll(Lengs_, n_)) throw SongLength::BadFormat();
    return n_;
}

}  // namespace

qint32 ReadNoteTrack(SmfInput& in, qint16 division, qint32& n, QStringList& tempos, QList<qint32>& Lengs,
                     QStringList& Words, QList<qint32>& Notes, QStringList& Datas) {
    return NoteTrackReader(in, division, n, tempos, Lengs, Words, Notes, Datas).Read();
}

bool FindTextItem(const QString& text, const QString& key, QString& value) {
    const qsizetype at = text.indexOf(key + u'=');
    if (at < 0) return false;
    const qsizetype start = at + key.size() + 1;
    const qsizetype end = text.indexOf(u' ', start);
    value = end < 0 ? text.mid(start) : text.mid(start, end - start);
    return true;
}

QString BendsToPitchList(const QString& bends, qint16 division, qint16 sensitivity, float tempo,
                         qint32 maxPoints) {
    return PitchList(ParseBends(bends), division, sensitivity, tempo, maxPoints, nullptr);
}

}  // namespace SmfNoteTrack
