// A render batch read back as a project: its project fields and the notes its lines carry.
#include "BatchProject.h"

#include <QStringList>
#include <optional>

#include "BatchText.h"
#include "Conventions.h"
#include "EnvelopeText.h"
#include "ErrorTrap.h"
#include "NoteConv.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PitchCodec.h"
#include "RuntimeError.h"
#include "SongLength.h"
#include "SongModel.h"
#include "SongScript.h"
#include "TextFile.h"
#include "WindowHost.h"

namespace BatchProject {
namespace {

using BatchText::UnescapePercent;
using Conventions::Val;

const QString kRemProject = QStringLiteral("@rem project=");
const QString kSetTempo = QStringLiteral("@set tempo=");
const QString kRemTempo = QStringLiteral("@rem tempo=");
const QString kSetOto = QStringLiteral("@set oto=");
const QString kSetTool = QStringLiteral("@set tool=");
const QString kSetResamp = QStringLiteral("@set resamp=");
const QString kSetOutput = QStringLiteral("@set output=");
const QString kSetFlag = QStringLiteral("@set flag=");
const QString kSetEnv = QStringLiteral("@set env=");
const QString kSetStp = QStringLiteral("@set stp=");
const QString kSetParams = QStringLiteral("@set params=");
const QString kSetPitches = QStringLiteral("@set pitches=");
const QString kSet = QStringLiteral("@set ");
const QString kCall = QStringLiteral("call %helper%");
const QString kRest = QStringLiteral("\"%tool%\" \"%output%\"");
const QString kOto = QStringLiteral("%oto%\\");
// What an older writer left for the default envelope.
const QString kOldDefaultEnvelope = QStringLiteral("5 35     ");

// The value a line carries after its prefix, as it was before the writer doubled its "%" signs.
QString ValueAfter(const QString& line, const QString& prefix) {
    return UnescapePercent(line.mid(prefix.size()));
}

QString Unquoted(const QString& text) {
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) return text.mid(1, text.size() - 2);
    return text;
}

// A note's own flags from what the writer put in the batch: it quoted them, added the batch's
// project flags after them and escaped "E" and "e" for the batch interpreter. Without these steps
// every save and reopen would add another copy of the project flags.
QString OwnFlags(const QString& written, const QString& projectFlags) {
    QString flags = Unquoted(written);
    flags.replace(QStringLiteral("/e"), QStringLiteral("e"));
    flags.replace(QStringLiteral("/E"), QStringLiteral("E"));
    if (!projectFlags.isEmpty() && flags.endsWith(projectFlags)) flags.chop(projectFlags.size());
    return flags;
}

float Tempo(const QString& text) { return Conventions::CSng(Val(text)); }

// Milliseconds at tempo in ticks of 1920 per quarter, to the nearest multiple of 40.
qint32 Ticks(double ms, float tempo) {
    if (tempo == 0) throw RuntimeError(ErrDivZero);
    return Conventions::CLng(Conventions::IntFloor(ms * 0.001 / (60.0 / tempo) * 48 + 0.5) * 40);
}

// The call line's arguments: 0 "call", 1 "%helper%", 2 the sample, 3 the note name, 4 the joining
// length, 5 the pre-utterance, 6 .. 10 the rest; at least eleven. The sample is quoted and may hold
// blanks; everything else is split at every blank.
QStringList CallParts(const QString& line) {
    const QString head = kCall + u' ';
    QStringList parts;
    if (line.startsWith(head + u'"')) {
        const qsizetype close = line.indexOf(u'"', head.size() + 1);
        const qsizetype end = close < 0 ? -1 : line.indexOf(u' ', close);
        parts << QStringLiteral("call") << QStringLiteral("%helper%")
              << line.mid(head.size(), end < 0 ? -1 : end - head.size());
        if (end >= 0) parts += line.mid(end + 1).split(u' ');
    } else {
        parts = line.split(u' ');
    }
    if (parts.size() < 11) parts.resize(11);
    return parts;
}

// The sample of a call line without quotes, voice folder variable and extension.
QString SampleName(const QString& part) {
    QString name = Unquoted(part);
    if (name.startsWith(kOto)) name.remove(0, kOto.size());
    name = UnescapePercent(name);
    if (name.endsWith(QStringLiteral(".wav"))) {
        name.chop(4);
    } else if (name.endsWith(QStringLiteral(".aiff"))) {
        name.chop(5);
    }
    return name;
}

// Record fields from the file's texts; a TAB or line break inside one would shift the fields.
QString Record(const QStringList& fields) {
    QStringList clean;
    for (const QString& field : fields) clean << NoteMan::CleanField(field);
    return clean.join(u'\t');
}

// How a reader treats what lies outside the song: a check only reads, touching neither the tempo box
// nor the voice bank index.
enum class Mode { Open, Append, Check };

class BatchReader {
public:
    BatchReader(SongModel& song, WindowHost& host, Mode mode,
                qint32 pointBudget = PitchCodec::kMaxFilePitchPoints)
        : song_(song),
          host_(host),
          opening_(mode != Mode::Append),
          checkOnly_(mode == Mode::Check),
          first_(opening_ ? 0 : song.NoteCount),
          i_(first_),
          pointBudget_(pointBudget) {
        if (!opening_) {
            batchFlags_ = song.Flags;
            if (song.NoteCount > 0) inEffect_ = song.GetTempo(song.NoteCount - 1);
        }
    }

    // Reads the batch; a batch that cannot become a song (a tempo the song would not keep, a note longer
    // than a song script holds, a song longer than the roll) raises the format error. Any error leaves
    // the notes and the song tempo as they were.
    void Read(const QString& path) {
        lines_ = TextFile::ReadAnsiLines(path);
        const SongState before = song_.Snapshot();
        const float tempoBefore = song_.Tempo;
        try {
            while (const std::optional<QString> line = Next()) Outside(*line);
            CheckLengths();
        } catch (...) {
            song_.Restore(before);
            song_.Tempo = tempoBefore;
            throw;
        }
        song_.NoteCount = i_;
        if (shownTempo_ && !checkOnly_) host_.SetTempoText(Conventions::FloatText(*shownTempo_));
    }

private:
    std::optional<QString> Next() {
        if (pos_ >= lines_.size()) return std::nullopt;
        return lines_.at(pos_++);
    }

    void Outside(const QString& line) {
        if (line.startsWith(kRemProject)) {
            if (opening_) song_.ProjectName = NoteMan::CleanField(ValueAfter(line, kRemProject));
        } else if (line.startsWith(kSetTempo)) {
            tempo_ = Tempo(line.mid(kSetTempo.size()));
            if (opening_ && i_ == 0) ShowSongTempo();
        } else if (line.startsWith(kRemTempo)) {
            tempo_ = recorded_ = Tempo(line.mid(kRemTempo.size()));
            ShowSongTempo();
        } else if (line.startsWith(kSetOto)) {
            if (!opening_ || checkOnly_) return;
            song_.VoiceDir = ValueAfter(line, kSetOto);
            if (!song_.VoiceDir.isEmpty()) {
                OtoSettings::LoadOtoIni(song_.VoiceDir);
                OtoSettings::LoadPrefixMap(song_.VoiceDir);
            }
        } else if (line.startsWith(kSetTool)) {
            if (opening_) song_.Tool1 = ValueAfter(line, kSetTool);
        } else if (line.startsWith(kSetResamp)) {
            if (opening_) song_.Tool2 = ValueAfter(line, kSetResamp);
        } else if (line.startsWith(kSetOutput)) {
            if (opening_) song_.OutFile = ValueAfter(line, kSetOutput);
        } else if (line.startsWith(kSetFlag)) {
            // An appended batch keeps the project's flags; its own are only taken off its notes.
            batchFlags_ = NoteMan::CleanField(Unquoted(ValueAfter(line, kSetFlag)));
            if (opening_) song_.Flags = batchFlags_;
            flags_.clear();
        } else if (line.startsWith(kSetEnv)) {
            envelope_ = ValueAfter(line, kSetEnv);
        } else if (line.startsWith(kSetStp)) {
            startPoint_ = ValueAfter(line, kSetStp);
        } else if (line.startsWith(kSetParams)) {
            SungGroup(ValueAfter(line, kSetParams));
        } else if (line.startsWith(kSetPitches)) {
            OlderNote(ValueAfter(line, kSetPitches));
        } else if (line.startsWith(kRest)) {
            Rest(line);
        }
    }

    // Intensity, modulation and pitch data, the three record fields the params line carries. Decoded
    // pitch lists share one budget of points, as an imported track's do: once it is spent, a list
    // keeps its first point.
    QStringList ParamFields(const QString& text) {
        const qsizetype first = text.indexOf(u' ');
        const qsizetype second = first < 0 ? -1 : text.indexOf(u' ', first + 1);
        if (second < 0) return {QString(), QString(), QString()};
        QString pitch = text.mid(second + 1);
        if (pitch.startsWith(u'!')) {
            pitch = PitchCodec::DecodePitchList(
                pitch, std::min(PitchCodec::kMaxPitchPoints, std::max(pointBudget_, 1)));
            pointBudget_ -= qint32(pitch.count(u' ')) + 1;
        }
        return {text.left(first), text.mid(first + 1, second - first - 1), pitch};
    }

    void ShowSongTempo() {
        song_.Tempo = tempo_;
        shownTempo_ = tempo_;
    }

    // The tempo option of a note that starts at tempo T: empty when it is the tempo in effect and the
    // song would not keep it as an option (a project tempo beyond a note's range, on the first rest).
    // Any other tempo the song would not keep refuses the batch: it would be lost once saved.
    QString TempoOption() {
        const QString value = Conventions::Format(tempo_, QStringLiteral("0.00"));
        if (!NoteMan::KeepsNoteTempo(value)) {
            if (tempo_ != inEffect_.value_or(song_.Tempo)) throw SongLength::BadFormat();
            return {};
        }
        inEffect_ = tempo_;
        return QStringLiteral("tempo=") + value;
    }

    void CheckLengths() const {
        for (qint32 k = first_; k < i_; ++k) {
            if (song_.Lengs[k] > SongLength::kLongestElement) throw SongLength::BadFormat();
        }
        if (!SongLength::FitsTheRoll(song_.Lengs, i_)) throw SongLength::BadFormat();
    }

    // The lines the writer puts before one sung note's call line. The batch variables flag, env and
    // stp keep their values from note to note, and so do the values read back from them.
    void SungGroup(const QString& params) {
        const QStringList fields = ParamFields(params);
        std::optional<QString> line = Next();
        if (!line) return;
        if (line->startsWith(kSetFlag)) {
            flags_ = OwnFlags(ValueAfter(*line, kSetFlag), batchFlags_);
            if (!(line = Next())) return;
        }
        QString tempoOption;
        QStringList others;
        while (line->startsWith(kSet)) {
            if (line->startsWith(kSetTempo)) {
                tempo_ = recorded_ = Tempo(line->mid(kSetTempo.size()));
                tempoOption = TempoOption();
            } else if (line->startsWith(kSetEnv)) {
                envelope_ = ValueAfter(*line, kSetEnv);
            } else if (line->startsWith(kSetStp)) {
                startPoint_ = ValueAfter(*line, kSetStp);
            } else {
                others << ValueAfter(*line, kSet);
            }
            if (!(line = Next())) return;
        }
        if (!line->startsWith(kCall)) return;

        const QStringList parts = CallParts(*line);
        double overlap = 0;
        QStringList options;
        if (!tempoOption.isEmpty()) options << tempoOption;
        const QString envelope = EnvelopeOption(overlap);
        if (!envelope.isEmpty()) options << QStringLiteral("env=") + envelope;
        if (Val(startPoint_) != 0) options << QStringLiteral("stp=") + startPoint_;
        options += others;

        const qint32 note = NoteConv::NoteNameToNumber(parts[3]);
        const QString word =
            OtoSettings::StripPrefixMap(note, OtoSettings::GetFileAlias(SampleName(parts[2])));
        const double pre = Val(parts[5]);
        qint32 length;
        if (parts[4].contains(u'@')) {
            length = Conventions::CLng(4 * Val(parts[4]));
            if (length == 0) length = 20;
            msForm_ = false;
        } else {
            // The joining length holds the next note's pre-utterance less its overlap: the previous
            // note gets its own length back, at the tempo it was read with.
            if (pre - overlap != 0 && msForm_ && i_ > first_) {
                song_.Lengs[i_ - 1] = Ticks(pre + remainder_ - overlap, previousTempo_);
            }
            remainder_ = Val(parts[4]) - pre;
            length = Ticks(remainder_, tempo_);
            msForm_ = true;
        }
        Store(length, word, note,
              Record({parts[5] + u':' + Conventions::DoubleText(overlap), fields[0], fields[1], fields[2],
                      flags_, options.join(NoteMan::kItemSeparator)}));
    }

    // The envelope in force as a note option ("" for the default), and the overlap it carries. An
    // envelope with a second part keeps it behind the "%" marker, which the renderer fills with the
    // note's overlap.
    QString EnvelopeOption(double& overlap) const {
        overlap = 0;
        if (Conventions::Trim(envelope_).isEmpty()) return {};
        const QStringList items = envelope_.split(u' ');
        if (items.size() >= 8) overlap = Val(items[7]);
        QStringList kept = items.mid(0, 7);
        kept.resize(7);
        if (items.size() > 8) {
            QStringList second = items.mid(8, 3);
            second.resize(3);
            kept << QStringLiteral("%") << second;
        }
        const QString envelope = kept.join(u' ');
        if (envelope == kOldDefaultEnvelope || envelope == EnvelopeText::kDefault) return {};
        return envelope;
    }

    // The older form: a pitch list line and the call line with its own argument order.
    void OlderNote(const QString& pitches) {
        const std::optional<QString> line = Next();
        if (!line || !line->startsWith(kCall)) return;
        const QStringList parts = CallParts(*line);
        const qint32 note = NoteConv::NoteNameToNumber(parts[3]);
        const QString word = OtoSettings::GetFileAlias(SampleName(parts[2]));
        const qint32 length = Ticks(Val(parts[4]), tempo_);
        msForm_ = false;
        Store(length, word, note, Record({parts[5], parts[9], parts[10], pitches}));
    }

    void Rest(const QString& line) {
        QStringList parts = line.split(u' ');
        parts.resize(std::max<qsizetype>(parts.size(), 5));
        const double value = Val(parts[4]);
        if (!(value > 0)) return;
        qint32 length;
        if (parts[4].contains(u'@')) {
            length = Conventions::CLng(4 * value);
            msForm_ = false;
        } else {
            length = Ticks(value, tempo_);
            msForm_ = true;
        }
        QString record;
        if (recorded_ != tempo_) {
            const QString option = TempoOption();
            if (!option.isEmpty()) record = QString(5, u'\t') + option;
            recorded_ = tempo_;
        }
        remainder_ = value;
        Store(length, QStringLiteral("R"), 36, record);
    }

    void Store(qint32 length, const QString& word, qint32 note, const QString& record) {
        const qsizetype size = i_ + 1;
        song_.Lengs.resize(std::max(song_.Lengs.size(), size));
        song_.Words.resize(std::max(song_.Words.size(), size));
        song_.Notes.resize(std::max(song_.Notes.size(), size));
        song_.Datas.resize(std::max(song_.Datas.size(), size));
        song_.Lengs[i_] = length;
        song_.Words[i_] = NoteMan::CleanField(word);
        song_.Notes[i_] = note;
        song_.Datas[i_] = record;
        previousTempo_ = tempo_;
        ++i_;
    }

    SongModel& song_;
    WindowHost& host_;
    const bool opening_;
    const bool checkOnly_;
    const qint32 first_;
    QStringList lines_;
    qsizetype pos_ = 0;
    qint32 i_;
    float tempo_ = 0;     // T: the running tempo
    float recorded_ = 0;  // R: the tempo last given to a note as an option
    float previousTempo_ = 0;
    std::optional<float> shownTempo_;  // the song tempo the tempo box shows once the read is done
    std::optional<float> inEffect_;    // the tempo option in effect at the last note, if any
    QString flags_;                    // F: the current note's own flags
    QString batchFlags_;               // the project flags the batch's header names
    QString envelope_;
    QString startPoint_;
    double remainder_ = 0;  // P
    qint32 pointBudget_;
    bool msForm_ = false;  // the previous note's length was in milliseconds
};

}  // namespace

void OpenBatchProject(SongModel& song, WindowHost& host, const QString& path, qint32 pointBudget) {
    OtoSettings::ResetVoiceIndex();
    BatchReader(song, host, Mode::Open, pointBudget).Read(path);
}

void CheckBatchProject(WindowHost& host, const QString& path) {
    SongModel scratch(host);
    BatchReader(scratch, host, Mode::Check).Read(path);
}

bool AppendBatchProject(SongModel& song, WindowHost& host, const QString& path) {
    bool refused = false;
    const bool read = TrapErrors([&] {
        OtoSettings::LoadPrefixMap(song.VoiceDir);
        try {
            BatchReader(song, host, Mode::Append).Read(path);
        } catch (const RuntimeError& e) {
            if (!SongLength::IsFormatError(e)) throw;
            refused = true;
        }
    });
    if (refused) host.MsgBox(SongLength::BadFormat().Description(), MsgBoxStyle::OkOnly, {});
    return read && !refused;
}

}  // namespace BatchProject
