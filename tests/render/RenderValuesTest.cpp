// Per-note render values: timing clamps, required length, envelope fitting, flags, names, pitch data.
#include "NoteMan.h"
#include "RenderSongTest.h"
#include "RenderValues.h"
#include "RuntimeError.h"

namespace {

// Fixture built on RenderSongTest, whose song, host, SetBank and SetNotes each case fills before
// rendering.
class RenderValuesTest : public RenderSongTest {
protected:
    // Runs the per-note step over notes first..last, as a renderer does.
    QList<NoteRenderValues> Render(qint32 first, qint32 last) {
        // StartRenderRun seeds the state from the notes before first (tempo, previous note length,
        // envelope). A run that begins mid-song therefore sees the same neighbours as a whole-song
        // run. ComputeNoteRenderValues then updates that one state note by note, so the calls must
        // go in index order.
        RenderRunState state = RenderValues::StartRenderRun(song, first);
        QList<NoteRenderValues> values;
        for (qint32 i = first; i <= last; ++i)
            values << RenderValues::ComputeNoteRenderValues(song, host, state, i);
        return values;
    }
    // Renders every note and keeps one, so the clamps from the following notes and the state left
    // by the earlier notes both apply.
    NoteRenderValues RenderNote(qint32 i) { return Render(0, song.NoteCount - 1).at(i); }
};

// NoteMs gives ticks * 31.25 / tempo milliseconds: 1920 ticks at 120 is 500 ms and 480 at 125 is
// 120. 1000 at 130 is 240.3846, kept as 240.385, and 1 at 120 is kept as 0.26.
TEST(NoteMsTest, RoundsToWholeMicroseconds) {
    struct Case {
        qint32 ticks;
        float tempo, ms;
    } cases[] = {{1920, 120, 500}, {480, 125, 120}, {1000, 130, 240.385f}, {1, 120, 0.26f}, {0, 90, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(RenderValues::NoteMs(c.ticks, c.tempo), c.ms) << c.ticks;
    // A zero tempo raises RuntimeError with ErrDivZero instead of giving a result.
    try {
        RenderValues::NoteMs(1920, 0);
        FAIL() << "a tempo of 0 must end the render";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrDivZero);
    }
}

// Times that already fit stay as they are, since 5 + 35 fits a length of 40. Missing items come
// from the default "0 5 35 0 100 100 0", and a two-item envelope lands after a leading 0. Anything
// past eleven items is dropped.
TEST(FitEnvelopeTest, ShrinksTimesToTheLength) {
    struct Case {
        const char* env;
        qint32 length;
        const char* fitted;
    } cases[] = {
        {"0 5 35 0 100 100 0", 30, "0 5 12 0 100 100 0"},
        {"0 5 35 0 100 100 0", 12, "0 5 5 0 100 100 0"},
        {"0 5 35 0 100 100 0", 8, "0 4 4 0 100 100 0"},
        {"0 5 35 0 100 100 0", 40, "0 5 35 0 100 100 0"},
        {"10 50 60 0 100 100 0", 100, "10 50 40 0 100 100 0"},
        {"30 60 5 0 100 100 0", 80, "25 50 4 0 100 100 0"},
        {"", 1000, "0 5 35 0 100 100 0"},
        {"10 20", 1000, "0 10 20 0 100 100 0"},
        {"10 20", 12, "0 5 5 0 100 100 0"},
        // Eleven items: the second pair of times counts too, and goes when the first three are set.
        {"0 5 35 0 100 100 0 % 10 10 100", 30, "0 5 12 0 100 100 0 %"},
        {"20 40 10 0 100 100 0 % 20 20 0", 80, "14 29 7 0 100 100 0 % 14 14 0"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13", 1000, "1 2 3 4 5 6 7 8 9 10 11"},
    };
    // FitEnvelope edits env in place; the streamed text names the input and length of a failing
    // case.
    for (const Case& c : cases) {
        QString env = QString::fromUtf8(c.env);
        RenderValues::FitEnvelope(env, c.length);
        EXPECT_EQ(env, QString::fromUtf8(c.fitted)) << c.env << " / " << c.length;
    }
}

// The tempo goes straight after the Q, replacing any tempo already there. It keeps two decimals by
// cutting, not rounding, so 125.456 gives 125.45. A list without a Q, or an empty one, is left
// unchanged.
TEST(SetPitchTempoTest, PutsTheTempoAfterTheQ) {
    struct Case {
        const char* list;
        float tempo;
        const char* result;
    } cases[] = {{"0Q 5 10", 120, "0Q120 5 10"},
                 {"3Q", 120, "3Q120"},
                 {"3Q100 5", 125.456f, "3Q125.45 5"},
                 {"5 10 15", 120, "5 10 15"},
                 {"", 120, ""}};
    for (const Case& c : cases) {
        QString list = QString::fromUtf8(c.list);
        RenderValues::SetPitchTempo(list, c.tempo);
        EXPECT_EQ(list, QString::fromUtf8(c.result)) << c.list;
    }
}

// The bank's only entry has all timing at zero, so each note's pre-utterance and overlap come from
// its record's "pre:ovl" field.
TEST_F(RenderValuesTest, TimingIsClampedByTheNeighbours) {
    SetBank({"a.wav=a,0,0,0,0,0"}, {"a.wav"});
    // Worked clamp: a 768-tick note is 200 ms, half of which is 100. Pre 300 less overlap 100 is
    // 200, so both scale by 100/200 to 150 and 50, and stp takes the 150 ms that the pre-utterance
    // lost. An overlap is capped at its note's length plus its own pre-utterance: 125 ms + 10
    // allows 135. A following pre-utterance of 50 lowers that cap to 85.
    struct Case {
        const char* what;
        QList<TestNote> notes;
        int index;
        float pre, ovl, stp, nextPre, nextOvl, requiredLength;
    } cases[] = {
        {"worked example", {{"a", 36, 1920, "50:0"}, {"a", 36, 1920, "60:20"}}, 0, 50, 0, 0, 60, 20, 550},
        {"last note of the song", {{"a", 36, 1920, "50:0"}}, 0, 50, 0, 0, 0, 0, 600},
        {"next note a rest", {{"a", 36, 1920, "50:0"}, {"R", 36, 1920, "60:20"}}, 0, 50, 0, 0, 0, 0, 600},
        {"pre-utterance beyond half the previous note",
         {{"a", 36, 768, "0:0"}, {"a", 36, 1920, "300:100"}},
         1,
         150,
         50,
         150,
         0,
         0,
         850},
        {"exactly half fits", {{"a", 36, 768, "0:0"}, {"a", 36, 1920, "200:100"}}, 1, 200, 100, 0, 0, 0, 750},
        {"a rest before still counts",
         {{"R", 36, 768, ""}, {"a", 36, 1920, "300:100"}},
         1,
         150,
         50,
         150,
         0,
         0,
         850},
        {"next pre-utterance beyond half the note",
         {{"a", 36, 480, "0:0"}, {"a", 36, 1920, "100:20"}},
         0,
         0,
         0,
         0,
         78.125f,
         15.625f,
         100},
        {"next overlap beyond the next note",
         {{"a", 36, 1920, "0:0"}, {"a", 36, 480, "10:200"}, {"a", 36, 1920, "0:0"}},
         0,
         0,
         0,
         0,
         10,
         135,
         700},
        {"the note after next shortens the next note",
         {{"a", 36, 1920, "0:0"}, {"a", 36, 480, "10:200"}, {"a", 36, 1920, "50:0"}},
         0,
         0,
         0,
         0,
         10,
         85,
         650},
        {"own overlap beyond the note", {{"a", 36, 480, "10:300"}}, 0, 10, 135, 0, 0, 0, 200},
    };
    // Each case replaces all the notes, so only the bank carries over between cases.
    for (const Case& c : cases) {
        SetNotes(c.notes);
        const NoteRenderValues v = RenderNote(c.index);
        EXPECT_FLOAT_EQ(v.pre, c.pre) << c.what;
        EXPECT_FLOAT_EQ(v.ovl, c.ovl) << c.what;
        EXPECT_FLOAT_EQ(v.stp, c.stp) << c.what;
        EXPECT_FLOAT_EQ(v.nextPre, c.nextPre) << c.what;
        EXPECT_FLOAT_EQ(v.nextOvl, c.nextOvl) << c.what;
        EXPECT_FLOAT_EQ(v.requiredLength, c.requiredLength) << c.what;
    }
}

TEST_F(RenderValuesTest, ARangeStartsWithTheTempoAndLengthBeforeIt) {
    SetBank({"a.wav=a,0,0,0,0,0"}, {"a.wav"});
    SetNotes({{"a", 36, 1920, "0:0\t\t\t\t\tenv=1 2 3 0 100 100 0"},
              {"a", 36, 1920, "0:0\t\t\t\t\ttempo=140.00"},
              {"a", 36, 960, "0:0"},
              {"a", 36, 1920, "300:100"},
              {"a", 36, 1920, "0:0"},
              {"a", 36, 1920, "0:0"}});
    // Starting at note 3 takes the tempo from note 1's tempo= option and the previous length from
    // note 2 (960 ticks at 140, 214.286 ms). It takes the envelope from note 0's env= option, even
    // though note 3 sets none of these.
    RenderRunState state = RenderValues::StartRenderRun(song, 3);
    EXPECT_FLOAT_EQ(state.tempo, 140);
    EXPECT_FLOAT_EQ(state.prevMs, RenderValues::NoteMs(960, 140));
    EXPECT_EQ(state.startEnvelope, "1 2 3 0 100 100 0");
    const NoteRenderValues v = RenderValues::ComputeNoteRenderValues(song, host, state, 3);
    EXPECT_FLOAT_EQ(v.ms, RenderValues::NoteMs(1920, 140));
    EXPECT_TRUE(v.spliceLength.startsWith("480@140.00+")) << v.spliceLength.toStdString();
    // Half of the previous 214.286 ms at tempo 140 (not 250 ms at 120) limits the pre-utterance.
    EXPECT_NEAR(v.pre, 300 * (107.143 / 200), 0.001);

    // From note 0 nothing comes before: the default tempo 120 and no previous length, yet the
    // envelope is still note 0's own.
    state = RenderValues::StartRenderRun(song, 0);
    EXPECT_FLOAT_EQ(state.tempo, 120);
    EXPECT_FLOAT_EQ(state.prevMs, 0);
    EXPECT_EQ(state.startEnvelope, "1 2 3 0 100 100 0");
}

TEST_F(RenderValuesTest, SpliceLengthInBothForms) {
    SetBank({"a.wav=a,0,0,0,0,0"}, {"a.wav"});
    // The new form is ticks / 4 (so 1922 gives 480), "@" and the tempo, then the pre-utterance
    // less the next note's pre-utterance-minus-overlap. That gives 50 - (60 - 20) = +10 and 20 -
    // 40 = -20. A rest's own pre-utterance is dropped, giving 0 - 40. The old form adds that
    // difference to the note's milliseconds: 500 + 10 = 510, and 500 - 40 = 460.
    struct Case {
        bool oldTime;
        QList<TestNote> notes;
        int index;
        const char* spliceLength;
    } cases[] = {
        {false, {{"a", 36, 1920, "50:0"}, {"a", 36, 1920, "60:20"}}, 0, "480@120.00+10.0"},
        {false, {{"a", 36, 1920, "20:0"}, {"a", 36, 1920, "60:20"}}, 0, "480@120.00-20.0"},
        {false, {{"a", 36, 1922, "0.25:0"}}, 0, "480@120.00+.25"},
        {false, {{"R", 36, 1920, "50:0"}, {"a", 36, 1920, "60:20"}}, 0, "480@120.00-40.0"},
        {false, {{"R", 36, 1920, ""}}, 0, "480@120.00+.0"},
        {false, {{"a", 36, 1920, "0:0\t\t\t\t\ttempo=125.125"}}, 0, "480@125.125+.0"},
        {true, {{"a", 36, 1920, "50:0"}, {"a", 36, 1920, "60:20"}}, 0, "510.0"},
        {true, {{"a", 36, 1000, "12.34567:0"}}, 0, "272.7627"},
        {true, {{"R", 36, 1920, ""}, {"a", 36, 1920, "60:20"}}, 0, "460.0"},
    };
    for (const Case& c : cases) {
        // OldTime is a global setting, so each case sets it rather than relying on the previous
        // one.
        GlobalSettings::App().OldTime = c.oldTime;
        SetNotes(c.notes);
        EXPECT_EQ(RenderNote(c.index).spliceLength, c.spliceLength);
    }
}

TEST_F(RenderValuesTest, FlagsJoinTheProjectFlagsAndEscapeE) {
    SetBank({"a.wav=a,0,0,0,0,0"}, {"a.wav"});
    // Spaces in the note's flags are dropped and the project's flags are appended. Each E or e
    // gets a "/" before it, so "BRE" gives "BR/E".
    struct Case {
        const char *noteFlags, *projectFlags, *flags;
    } cases[] = {{"B50 g-5", "N", "B50g-5N"}, {"BRE", "", "BR/E"}, {"e", "E", "/e/E"}, {"", "", ""}};
    for (const Case& c : cases) {
        SetNotes({{"a", 36, 1920, QStringLiteral("0:0\t\t\t\t") + c.noteFlags}});
        song.Flags = c.projectFlags;
        EXPECT_EQ(RenderNote(0).flags, c.flags) << c.noteFlags;
    }
}

TEST_F(RenderValuesTest, EnvelopeTakesTheOverlapAndFitsTheNote) {
    SetBank({"a.wav=a,0,0,0,0,0"}, {"a.wav"});
    // A non-zero overlap is appended as an eighth item. A "%" in the note's env= is replaced by
    // the overlap, even when it is 0. At most four times follow it, so "7 8" is dropped. A
    // 115-tick note (29.948 ms) shrinks the third time from 35 to 12.
    struct Case {
        const char* record;
        qint32 ticks;
        const char* envelope;
    } cases[] = {
        {"50:0", 1920, "0 5 35 0 100 100 0"},
        {"50:12.5", 1920, "0 5 35 0 100 100 0 12.5"},
        {"50:0\t\t\t\t\tenv=0 5 35 0 100 100 0 %", 1920, "0 5 35 0 100 100 0 0"},
        {"50:20\t\t\t\t\tenv=0 5 35 0 100 100 0 % 10 20 100", 1920, "0 5 35 0 100 100 0 20 10 20 100"},
        {"50:20\t\t\t\t\tenv=0 5 35 0 100 100 0 % 10 20 100 7 8", 1920, "0 5 35 0 100 100 0 20 10 20 100"},
        {"0:0", 115, "0 5 12 0 100 100 0"},  // 29.948 ms
    };
    for (const Case& c : cases) {
        SetNotes({{"a", 36, c.ticks, c.record}});
        EXPECT_EQ(RenderNote(0).envelope, c.envelope) << c.record;
    }
}

TEST_F(RenderValuesTest, SampleLookupNamesTheFileAndTheCache) {
    SetBank({"a.wav=a,12.5,80,20,50,10", "sub\\ka.wav=か,1,2,3,4,5", "uta.aiff=うた,0,0,0,0,0"},
            {"a.wav", "sub/ka.wav", "uta.aiff"});
    // Entry fields run offset, consonant, cutoff, pre-utterance, overlap, and the lyric is trimmed
    // before lookup. The cache name joins the note index, the sample with its separators turned to
    // "_", the note name and a length, always ending in .wav, even for an .aiff sample. A lyric
    // with no entry names the file as it stands, ".." included.
    struct Case {
        const char* lyric;
        qint32 index;
        const char *sample, *extension, *cacheName;
        double offset, consonant, cutoff;
        float pre, ovl;
    } cases[] = {
        {"a", 12, "a", ".wav", "12_a_C4_600.wav", 12.5, 80, 20, 50, 10},
        {" a ", 3, "a", ".wav", "3_a_C4_600.wav", 12.5, 80, 20, 50, 10},
        {"か", 12, "sub\\ka", ".wav", "12_sub_ka_C4_550.wav", 1, 2, 3, 4, 5},
        {"うた", 0, "uta", ".aiff", "0_uta_C4_550.wav", 0, 0, 0, 0, 0},
        // No entry: the alias names the file, the record's own timing counts.
        {"zz", 1, "zz", ".wav", "1_zz_C4_550.wav", 0, 0, 0, 0, 0},
        {"../../x", 1, "../../x", ".wav", "1_.._.._x_C4_550.wav", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Leading rests put the note at the index under test, which the cache name carries.
        QList<TestNote> notes(c.index, TestNote{"R", 36, 1920, ""});
        notes << TestNote{QString::fromUtf8(c.lyric), 36, 1920, ""};
        SetNotes(notes);
        const NoteRenderValues v = RenderNote(c.index);
        EXPECT_EQ(v.sample, QString::fromUtf8(c.sample)) << c.lyric;
        EXPECT_EQ(v.extension, c.extension) << c.lyric;
        EXPECT_EQ(v.noteName, "C4");
        EXPECT_EQ(v.cacheName, QString::fromUtf8(c.cacheName)) << c.lyric;
        EXPECT_DOUBLE_EQ(v.offset, c.offset) << c.lyric;
        EXPECT_DOUBLE_EQ(v.consonant, c.consonant) << c.lyric;
        EXPECT_DOUBLE_EQ(v.cutoff, c.cutoff) << c.lyric;
        EXPECT_FLOAT_EQ(v.pre, c.pre) << c.lyric;
        EXPECT_FLOAT_EQ(v.ovl, c.ovl) << c.lyric;
    }
}

// The note is sung from the sample found, and says whether the voice folder holds it.
TEST_F(RenderValuesTest, MissingSamplesFallBackToTheBareLyricAndMarkTheNote) {
    // C4 maps か to かH (ka_H.wav); the bare か is ka.wav.
    const QStringList oto{"ka_H.wav=かH,1,0,0,0,0", "ka.wav=か,2,0,0,0,0"};
    // Note C4 gets the suffix H, so か at C4 is looked up as かH first.
    const QStringList prefixMap{"C4\t\tH"};
    struct Case {
        const char* lyric;
        bool check;
        QStringList samples;
        const char* sample;
        double offset;
        std::optional<qint16> flag;
        bool found;
    } cases[] = {
        {"か", true, {"ka_H.wav", "ka.wav"}, "ka_H", 1, 0, true},
        {"か", true, {"ka.wav"}, "ka", 2, 0, true},
        {"か", true, {}, "ka", 2, -1, false},
        {"か", false, {}, "ka_H", 1, std::nullopt, false},
        // Without the check the mapped sample is the one sung, though the bare one is there.
        {"か", false, {"ka.wav"}, "ka_H", 1, std::nullopt, false},
        {"か", false, {"ka_H.aiff"}, "ka_H", 1, std::nullopt, true},
        // Line breaks leave the bare lyric too, so it finds its file.
        {"か\r\n", true, {"か.wav"}, "か", 0, 0, true},
    };
    for (const Case& c : cases) {
        SetBank(oto, c.samples, prefixMap);
        // With CheckVoiceFile on, a mapped sample missing from the folder falls back to the bare
        // lyric's entry (offset 2). The host then gets flag 0 when a sample exists and -1 when
        // neither does. With the check off, no flag is set and the mapped sample is sung.
        // sampleFound then says whether that name exists in any extension.
        GlobalSettings::App().CheckVoiceFile = c.check;
        // The host keeps voiceFileFlags across cases, so it is cleared before each one.
        host.voiceFileFlags.clear();
        SetNotes({{"R", 36, 1920, ""}, {QString::fromUtf8(c.lyric), 36, 1920, ""}});
        const NoteRenderValues v = RenderNote(1);
        EXPECT_EQ(v.sample, QString::fromUtf8(c.sample)) << c.lyric;
        EXPECT_DOUBLE_EQ(v.offset, c.offset) << c.lyric;
        EXPECT_EQ(v.sampleFound, c.found) << c.lyric << " from " << c.samples.join(' ').toStdString();
        if (c.flag) {
            EXPECT_EQ(host.voiceFileFlags, (std::map<int, qint16>{{1, *c.flag}})) << c.lyric;
            EXPECT_GE(host.noteRects, 2);
        } else {
            EXPECT_TRUE(host.voiceFileFlags.empty());
        }
    }
}

TEST_F(RenderValuesTest, ParamsCarryIntensityModulationAndPitchData) {
    SetBank({"a.wav=a,0,0,0,0,0"}, {"a.wav"});
    // Without intensity or modulation, params start "100 100 ". Encoded pitch data becomes "!",
    // the tempo and the encoded text. Plain data gets the tempo after its Q, and a list without a
    // Q passes as written.
    struct Case {
        bool encode;
        const char *record, *params;
    } cases[] = {
        {true, "0:0", "100 100 "},
        {true, "0:0\t80\t20\t0Q 5 5 5", "80 20 !120 AAAF#2#"},
        {false, "0:0\t80\t20\t0Q 5 5 5", "80 20 0Q120 5 5 5"},
        {true, "0:0\t\t0\t5 10", "100 0 5 10"},
    };
    for (const Case& c : cases) {
        GlobalSettings::App().EncPitchDatas = c.encode;
        SetNotes({{"a", 36, 1920, c.record}});
        EXPECT_EQ(RenderNote(0).params, c.params) << c.record;
    }
}

TEST_F(RenderValuesTest, RenderingDropsTheInternalOptionsWithoutAnUndoStep) {
    SetBank({"a.wav=a,0,0,0,0,0"}, {"a.wav"});
    // Rendering always removes expression=. In Mode2 it also removes pitches= after rebuilding the
    // list from PBS/PBW; stp=, PBS and PBW stay. The records change without setting Modified or
    // adding to History.
    struct Case {
        bool mode2;
        const char *record, *after, *params;
    } cases[] = {
        {false, "0:0\t\t\t\t\texpression=1 2\\nstp=5", "0:0\t\t\t\t\tstp=5", "100 100 "},
        {false, "0:0\t\t\t3Q 1\t\tpitches=1Q120 2 2", "0:0\t\t\t3Q 1\t\tpitches=1Q120 2 2",
         "100 100 !120 ADAB"},
        // Mode2: the list is rebuilt from the curve, used, and removed.
        {true, "0:0\t\t\t3Q 1\t\tPBS=0;5\\nPBW=100\\npitches=9Q120 9\\nexpression=3",
         "0:0\t\t\t3Q 1\t\tPBS=0;5\\nPBW=100", "100 100 !120 AyAx"},
    };
    for (const Case& c : cases) {
        GlobalSettings::App().Mode2 = c.mode2;
        // host.mode2 is set alongside the setting so both agree for the render.
        host.mode2 = c.mode2;
        SetNotes({{"a", 36, 1920, c.record}});
        const NoteRenderValues v = RenderNote(0);
        EXPECT_EQ(song.Datas[0], c.after) << c.record;
        EXPECT_TRUE(v.params.startsWith(c.params)) << v.params.toStdString();
        EXPECT_FALSE(song.Modified);
        EXPECT_EQ(song.History.Count(), 0);
    }
}

}  // namespace
