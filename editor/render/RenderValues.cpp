// The values both renderers compute for each note: timing, sample, resampler and joining arguments.
#include "RenderValues.h"

#include <cmath>

#include "Conventions.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "Mode2Render.h"
#include "NoteConv.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PitchCodec.h"
#include "RuntimeError.h"
#include "SongModel.h"
#include "WindowHost.h"

namespace RenderValues {
namespace {

using Conventions::CSng;

// Times are compared as the single-precision values they are stored as.
bool Exceeds(double a, double b) { return CSng(a) > CSng(b); }

// Throws ErrSubscript for an index below 0 or at or past NoteCount or the size of Words; the other
// per-note lists are not checked here.
void RequireNote(const SongModel& song, qint32 i) {
    if (i < 0 || i >= song.NoteCount || i >= song.Words.size()) throw RuntimeError(ErrSubscript);
}

// Scales a pre-utterance and overlap down so that the part sounding before the note fits in limit.
void FitPreOverlap(float& pre, float& ovl, float limit) {
    // Both values take the same factor, so their ratio stays. Example: pre 300, ovl 100 and limit
    // 100 give factor 0.5, so pre 150 and ovl 50, and pre minus ovl is exactly 100.
    if (!Exceeds(double(pre) - ovl, limit)) return;
    const float factor = CSng(limit / (double(pre) - ovl));
    pre = CSng(double(pre) * factor);
    ovl = CSng(double(ovl) * factor);
}

void NotePreOverlap(const SongModel& song, qint32 n, float& pre, float& ovl) {
    OtoSettings::GetNotePreOverlap(song.Datas.at(n), song.Notes.at(n), song.Words.at(n), pre, ovl);
}

QString SamplePath(const QString& voiceDir, const QString& sample, const QString& extension) {
    // The backslash joins the voice folder to a sample that may itself hold a sub-folder, as
    // "sub\ka".
    return voiceDir + u'\\' + sample + extension;
}

bool SampleExists(const QString& voiceDir, const QString& sample) {
    return Fs::IsFile(SamplePath(voiceDir, sample, QStringLiteral(".wav"))) ||
           Fs::IsFile(SamplePath(voiceDir, sample, QStringLiteral(".aiff")));
}

QString WithoutLineBreaks(QString text) {
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// The sample a sung lyric renders from and its voice bank entry (seven fields).
QStringList LookUpSample(const SongModel& song, WindowHost& host, qint32 i, const QString& lyric,
                         QString& sample) {
    // The prefix map is applied first, and the voice bank entry is looked up with that name before
    // its line breaks are removed. With CheckVoiceFile on, a mapped sample missing as both WAV and
    // AIFF falls back to the note's raw lyric, untrimmed. The note's flag becomes -1 only when
    // that is missing too. With CheckVoiceFile off, the mapped name is used unchecked.
    sample = OtoSettings::ApplyPrefixMap(song.Notes[i], lyric);
    QStringList entry = OtoSettings::FindOtoEntry(sample);
    sample = WithoutLineBreaks(sample);
    if (GlobalSettings::App().CheckVoiceFile) {
        host.SetVoiceFileFlag(i, 0);
        if (!SampleExists(song.VoiceDir, sample)) {
            sample = song.Words[i];
            entry = OtoSettings::FindOtoEntry(sample);
            sample = WithoutLineBreaks(sample);
            if (!SampleExists(song.VoiceDir, sample)) host.SetVoiceFileFlag(i, -1);
        }
    }
    // Padding to the field count lets the caller read entry[2] to entry[6] even for a short or
    // missing entry; the added fields are empty strings.
    entry.resize(OtoSettings::OtoFieldCount);
    return entry;
}

// Either form of the joining tool's length argument.
QString SpliceLength(const SongModel& song, const RenderRunState& state, qint32 i, float pre,
                     const NoteRenderValues& v) {
    // Old form: the plain length in ms. Example: pre 100, ms 500, nextPre 80 and nextOvl 20 give
    // 540, written "540.0".
    if (GlobalSettings::App().OldTime) {
        return Conventions::Format(CSng(double(pre) + v.ms - v.nextPre + v.nextOvl),
                                   QStringLiteral("0.0###"));
    }
    const qint64 quarterTicks = qint64(std::floor(song.Lengs[i] / 4.0));
    return QString::number(quarterTicks) + u'@' + Conventions::Format(state.tempo, QStringLiteral("0.00#")) +
           Conventions::Format(CSng(double(pre) - v.nextPre + v.nextOvl), QStringLiteral("+.0##;-.0##"));
}

// The note's own flags without blanks and the project's flags; "E" and "e" are escaped for the tool.
QString RenderFlags(const QString& noteFlags, const QString& projectFlags) {
    QString flags = noteFlags;
    flags.remove(u' ');
    flags += projectFlags;
    // E is escaped before e; the "/E" it inserts holds no "e", so nothing is escaped twice.
    // Example: note flags "g-5 E" and project flags "e" give "g-5/E/e".
    flags.replace(QStringLiteral("E"), QStringLiteral("/E"));
    flags.replace(QStringLiteral("e"), QStringLiteral("/e"));
    return flags;
}

// The pitch data of a sung note; rebuilds, reads and removes the Mode2 options of the note.
QString PitchData(SongModel& song, WindowHost& host, const RenderRunState& state, qint32 i,
                  const QString& pitchField) {
    QString pitchList = pitchField;
    // The tempo goes into a copy; the note's own pitch field is left as it is.
    SetPitchTempo(pitchList, state.tempo);
    // The Mode2 box drives the rebuild, while the Mode2 setting below picks the pitch source. The
    // rebuild runs first, so the "pitches" option read below is the one just built.
    if (host.Mode2Checked()) Mode2Render::RenderNotePitches(song, i, state.tempo);
    QString& record = song.Datas[i];
    if (!NoteMan::GetNoteOption(record, QStringLiteral("expression")).isEmpty())
        NoteMan::SetNoteOption(record, QStringLiteral("expression"), QString());
    if (!GlobalSettings::App().Mode2) return PitchCodec::EncodePitchList(pitchList);
    // With the Mode2 setting on, the pitch comes only from the "pitches" option, which is cleared
    // once read; without that option the result is empty.
    QString pitch = NoteMan::GetNoteOption(record, QStringLiteral("pitches"));
    if (!pitch.isEmpty()) {
        pitch = PitchCodec::EncodePitchList(pitch);
        NoteMan::SetNoteOption(record, QStringLiteral("pitches"), QString());
    }
    return pitch;
}

// The cache name must stay one file name inside the cache folder.
QString CacheFilePart(QString sample) {
    // Example: the sample "sub\ka" becomes "sub_ka".
    sample.replace(u'\\', u'_');
    sample.replace(u'/', u'_');
    return sample;
}

}  // namespace

float NoteMs(qint32 ticks, float tempo) {
    // ticks / tempo * 31250 is microseconds (1920 ticks a quarter, 60000000 / tempo microseconds a
    // quarter), rounded half up and then turned into ms. Example: 1920 ticks at tempo 120 give
    // 500000 microseconds, so 500 ms.
    return CSng(std::floor(Conventions::Divide(ticks, tempo) * 31250 + 0.5) * 0.001);
}

RenderRunState StartRenderRun(const SongModel& song, qint32 first) {
    RenderRunState state;
    state.tempo = song.Tempo;
    float scratch = 0;
    // The options of notes 0 to first are applied in order, so tempo and startEnvelope end as the
    // last ones set up to and including note first; the third value is discarded.
    for (qint32 n = 0; n <= first && n < song.Datas.size(); ++n)
        NoteMan::GetOptions(song.Datas[n], state.tempo, scratch, state.startEnvelope);
    // A render from note 0 has no previous note: prevMs stays 0 and that note's pre-utterance is
    // not shrunk. Otherwise the previous note's length is taken at the tempo in force at note
    // first.
    if (first > 0) {
        if (first > song.Lengs.size()) throw RuntimeError(ErrSubscript);
        state.prevMs = NoteMs(song.Lengs[first - 1], state.tempo);
    }
    return state;
}

NoteRenderValues ComputeNoteRenderValues(SongModel& song, WindowHost& host, RenderRunState& state, qint32 i) {
    RequireNote(song, i);
    NoteRenderValues v;
    v.index = i;
    // Starting from the default means a note without an "env" option gets the plain envelope, not
    // one carried over from an earlier note.
    QString env = kDefaultEnvelope;
    float scratch = 0;
    // This note's options update state.tempo for this note and every later one.
    NoteMan::GetOptions(song.Datas[i], state.tempo, scratch, env);
    v.ms = NoteMs(song.Lengs[i], state.tempo);

    // The next note's pre-utterance and overlap are fitted to half of this note; the last note
    // keeps both at 0.
    if (i < song.NoteCount - 1) {
        NotePreOverlap(song, i + 1, v.nextPre, v.nextOvl);
        FitPreOverlap(v.nextPre, v.nextOvl, CSng(v.ms * 0.5));
        float nextMs = NoteMs(song.Lengs[i + 1], state.tempo);
        float afterPre = 0, afterOvl = 0;
        if (i < song.NoteCount - 2) {
            NotePreOverlap(song, i + 2, afterPre, afterOvl);
            FitPreOverlap(afterPre, afterOvl, CSng(nextMs * 0.5));
        }
        // When the note after next starts before the next one ends, the next note's usable length
        // loses that lead. Example: nextMs 200, afterPre 60 and afterOvl 10 leave 150.
        if (CSng(double(afterOvl) - afterPre) < 0) nextMs = CSng(double(nextMs) - afterPre + afterOvl);
        // The next note's overlap minus pre may not exceed that length; if it does, the overlap is
        // capped at nextPre plus nextMs.
        if (Exceeds(double(v.nextOvl) - v.nextPre, nextMs)) v.nextOvl = CSng(double(v.nextPre) + nextMs);
    }

    const QString lyric = Conventions::Trim(song.Words[i]);
    // A rest returns before the sample lookup, so its voice file flag is not touched, but prevMs
    // is still updated for the note after it.
    if (NoteMan::IsRest(lyric)) {
        v.isRest = true;
        v.spliceLength = SpliceLength(song, state, i, 0, v);
        state.prevMs = v.ms;
        return v;
    }

    const QStringList entry = LookUpSample(song, host, i, lyric, v.sample);
    const QString wav = QStringLiteral(".wav"), aiff = QStringLiteral(".aiff");
    // A sample that exists in neither form is still named as a WAV; a render refuses such a note.
    const bool wavFound = Fs::IsFile(SamplePath(song.VoiceDir, v.sample, wav));
    // AIFF is looked for only when no WAV exists, so the WAV wins when both are there.
    const bool aiffFound = !wavFound && Fs::IsFile(SamplePath(song.VoiceDir, v.sample, aiff));
    v.extension = aiffFound ? aiff : wav;
    v.sampleFound = wavFound || aiffFound;
    // Entry fields 2 to 4 fill offset, consonant and cutoff; fields 5 and 6 are the default
    // pre-utterance and overlap.
    v.offset = Conventions::Val(entry[2]);
    v.consonant = Conventions::Val(entry[3]);
    v.cutoff = Conventions::Val(entry[4]);

    const QStringList fields = NoteMan::SplitRecord(song.Datas[i]);
    // The record's first field may hold "pre:overlap"; either part, when empty or absent, falls
    // back to the voice bank entry.
    const QStringList own = fields[0].split(u':');
    const QString ownPre = own.value(0), ownOvl = own.value(1);
    float pre = CSng(Conventions::Val(ownPre.isEmpty() ? entry[5] : ownPre));
    float ovl = CSng(Conventions::Val(ownOvl.isEmpty() ? entry[6] : ownOvl));
    float stp = CSng(Conventions::Val(NoteMan::GetNoteOption(song.Datas[i], QStringLiteral("stp"))));
    // Example: prevMs 200, pre 250 and ovl 50. 200 exceeds 100, so the factor is 0.5: stp grows by
    // 125, pre becomes 125 and ovl 25.
    if (state.prevMs > 0 && Exceeds(double(pre) - ovl, CSng(state.prevMs * 0.5))) {
        // What no longer fits before the note is skipped at the start of the sample.
        const float factor = CSng(state.prevMs * 0.5 / (double(pre) - ovl));
        stp = CSng(double(pre) * (1 - double(factor)) + stp);
        pre = CSng(double(pre) * factor);
        ovl = CSng(double(ovl) * factor);
    }
    // c is this note's usable length: ms less the lead of the next note when that note starts
    // before this one ends.
    const float c =
        CSng(double(v.nextOvl) - v.nextPre) < 0 ? CSng(double(v.ms) - v.nextPre + v.nextOvl) : v.ms;
    if (Exceeds(double(ovl) - pre, c)) ovl = CSng(double(pre) + c);
    state.prevMs = v.ms;
    v.pre = pre;
    v.ovl = ovl;
    v.stp = stp;

    // The resampler's length is x rounded to the nearest multiple of 50, plus 50. Example: x 540
    // gives floor(10.8 + 1.5) * 50 = 600, and x 500 gives 550.
    const float x = CSng(double(pre) + v.ms + stp - v.nextPre + v.nextOvl);
    v.requiredLength = CSng(std::floor(x / 50.0 + 1.5) * 50);

    // The envelope is fitted to the length that sounds before the next note takes over, the same
    // sum the old splice length uses.
    FitEnvelope(env, Conventions::CLng(CSng(double(pre) + v.ms - v.nextPre + v.nextOvl)));
    // With an overlap, the list is padded to 11 items and item 7 carries it; empty padding only
    // adds trailing blanks, which Trim removes.
    if (ovl != 0) {
        QStringList items = env.split(u' ');
        items.resize(11);
        items[7] = Conventions::FloatText(ovl);
        env = Conventions::Trim(items.join(u' '));
    } else {
        env.replace(u'%', u'0');
    }
    v.envelope = env;

    const QString pitch = PitchData(song, host, state, i, fields[3]);
    // Empty intensity or modulation fields default to 100.
    const QString intensity = fields[1].isEmpty() ? QStringLiteral("100") : fields[1];
    const QString modulation = fields[2].isEmpty() ? QStringLiteral("100") : fields[2];
    v.params = intensity + u' ' + modulation + u' ' + pitch;

    v.flags = RenderFlags(fields[4], song.Flags);
    v.spliceLength = SpliceLength(song, state, i, pre, v);
    v.noteName = NoteConv::NoteNumberToName(song.Notes[i]);
    // The name holds the index, sample, note name and required length, so two notes never share a
    // file, and a change in sample, pitch or length gives a new name.
    v.cacheName = QString::number(i) + u'_' + CacheFilePart(v.sample) + u'_' + v.noteName + u'_' +
                  Conventions::FloatText(v.requiredLength) + QStringLiteral(".wav");
    return v;
}

void FitEnvelope(QString& env, qint32 length) {
    QStringList items = env.split(u' ');
    // A short envelope is read as its first two times: they move to items 1 and 2 (5 and 35 when
    // missing), and item 0, the levels and item 6 are set. Example: "" becomes "0 5 35 0 100 100
    // 0", and "10 20" becomes "0 10 20 0 100 100 0".
    if (items.size() < 7) {
        items.resize(7);
        items[2] = items[1];
        items[1] = items[0];
        if (items[1].isEmpty()) items[1] = QStringLiteral("5");
        if (items[2].isEmpty()) items[2] = QStringLiteral("35");
        items[0] = QStringLiteral("0");
        items[3] = QStringLiteral("0");
        items[4] = QStringLiteral("100");
        items[5] = QStringLiteral("100");
        items[6] = QStringLiteral("0");
    }
    QList<int> times{0, 1, 2};
    // A long envelope has two more times, items 8 and 9, and is padded to 11 items.
    if (items.size() > 7) {
        items.resize(11);
        times << 8 << 9;
    }
    double sum = 0;
    for (int t : times) sum += Conventions::Val(items[t]);
    const qint32 total = Conventions::CLng(sum);
    const auto whole = [](double x) { return QString::number(qint64(std::floor(x))); };
    // Times that already fit are left as they are, apart from completion and padding.
    if (length < total) {
        // Up to 75 ms the times are set outright: item 0 is 0 and items 1 and 2 share the length.
        // Example: length 50 gives 5 and 22.
        if (length <= 75) {
            items[0] = QStringLiteral("0");
            if (length <= 10) {
                items[1] = items[2] = whole(length / 2.0);
            } else if (length <= 15) {
                items[1] = items[2] = QStringLiteral("5");
            } else {
                items[1] = QStringLiteral("5");
                items[2] = whole((length - 5) / 2.0);
            }
            // Items 8 to 10 are emptied, so the long form's extra times no longer count.
            if (items.size() == 11) items[8] = items[9] = items[10] = QString();
        } else {
            const double p3 = Conventions::Val(items[2]);
            const double excess = double(total) - length;
            // Longer lengths take the excess off item 2 when it can absorb it; otherwise every
            // time is scaled by length/total and floored. Example: times 10 20 100 (total 130) at
            // length 100 make item 2 70.
            if (p3 > excess) {
                items[2] = Conventions::DoubleText(p3 - excess);
            } else {
                for (int t : times) items[t] = whole(Conventions::Val(items[t]) * length / total);
            }
        }
    }
    env = Conventions::Trim(items.join(u' '));
}

void SetPitchTempo(QString& pitchList, float tempo) {
    const qsizetype q = pitchList.indexOf(u'Q');
    if (q < 0) return;
    // The tempo is cut, not rounded, to two decimals and put straight after the first "Q",
    // followed by the list from its first blank on; without a blank nothing follows it.
    QString out = pitchList.left(q + 1) + Conventions::FloatText(CSng(std::floor(double(tempo) * 100) / 100));
    const qsizetype blank = pitchList.indexOf(u' ');
    if (blank >= 0) out += pitchList.mid(blank);
    pitchList = out;
}

}  // namespace RenderValues
