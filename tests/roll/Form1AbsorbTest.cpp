// Edits that fold notes into the note before them or move its end into the next element (rest removal, a
// merge, a resize against the next element) keep the tempo and the time of every later note, and their
// undo and redo are exact.
#include <gtest/gtest.h>

#include <QComboBox>

#include "../support/TestFiles.h"
#include "Form1.h"
#include "NoteMan.h"
#include "RollFixture.h"
#include "ScrollBar.h"
#include "SongLength.h"

// Readable failure messages for songs.
inline void PrintTo(const SongState& song, std::ostream* out) {
    // gtest prints a song through this overload, one line per element up to NoteCount with its
    // word, ticks, note and data record. value(i) gives a default value instead of failing when a
    // list is shorter than NoteCount.
    for (qint32 i = 0; i < song.NoteCount; ++i) {
        *out << "\n  " << song.Words.value(i).toStdString() << ' ' << song.Lengs.value(i) << ' '
             << song.Notes.value(i) << ' ' << song.Datas.value(i).toStdString();
    }
}

namespace {

// Turns a UTF-16 literal into a QString, for the kana words below.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

constexpr int kUnitNone = 9;  // "（なし)", 4 ticks

// The four edits under test. Run maps each to its menu item or drag; Resize and CtrlResize differ
// only in the modifier Run passes.
enum class Edit { RestRemoval, Resize, CtrlResize, Merge };

// One row of the table holds the song before the edit, the tempo option per element, and the edit
// with its from and to. It also holds what the edit must leave: the words, the tempo options, how
// many trailing elements to compare, and the lengths if the row names them.
struct Case {
    const char* what;
    std::vector<RollNote> song;
    QStringList tempos;  // each note's tempo option ("" for none)
    Edit edit;
    qint32 from, to;  // merged notes; a resize makes note from to ticks long
    QStringList words;
    QStringList temposAfter;
    qint32 later;                // notes after the absorbed ones
    QList<qint32> lengths = {};  // every element's ticks after the edit, where a row names them
};

// Prints only the row's description, so a failing parameter is named by what it checks instead of
// by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Form1AbsorbTest : public RollFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Every row starts with the view scrolled to 30 and the quantize unit set to none, the 4-tick
    // unit.
    void SetUp() override {
        RollFixture::SetUp();
        form->VScroll1->SetValue(30);
        form->cmbQuntize->setCurrentIndex(kUnitNone);
    }
    // Reads back each element's tempo option from its data record, taking only the first NoteCount
    // records; an element without one gives an empty string, matching the rows' "".
    QStringList Tempos() {
        QStringList tempos;
        for (const QString& record : Song().Datas.mid(0, Song().NoteCount))
            tempos << NoteMan::GetNoteOption(record, QStringLiteral("tempo"));
        return tempos;
    }
    // The tempo each of the last n notes plays at.
    QList<float> LastTempos(qint32 n) {
        QList<float> tempos;
        for (qint32 i = Song().NoteCount - n; i < Song().NoteCount; ++i) tempos << Song().GetTempo(i);
        return tempos;
    }
    // The second each of the last n notes starts at.
    QList<double> LastStarts(qint32 n) {
        QList<double> starts;
        double at = 0;
        // Sums each element's seconds as ticks / (32 × tempo) from the start of the song, and
        // records the running total at each of the last n. For example, 960 ticks at 120 bpm take
        // 960 / 3840 = 0.25 s.
        for (qint32 i = 0; i < Song().NoteCount; ++i) {
            if (i >= Song().NoteCount - n) starts << at;
            at += Song().Lengs[i] / (32.0 * Song().GetTempo(i));
        }
        return starts;
    }
    // Applies the row's edit. Rest removal selects every element and answers its prompt with 480;
    // the hook lives until the end of its block, so it is in place while the handler asks. Resize
    // passes 2 as the modifier for Ctrl and 0 otherwise, and Merge selects the elements from
    // through to.
    void Run(const Case& c) {
        switch (c.edit) {
            case Edit::RestRemoval: {
                Select(0, Song().NoteCount - 1);
                const auto hook = Answer({"480"});
                form->mnRemoveR_Click();
                break;
            }
            case Edit::Resize:
            case Edit::CtrlResize:
                Resize(c.from, c.to, c.edit == Edit::CtrlResize ? 2 : 0);
                break;
            case Edit::Merge:
                Select(c.from, c.to);
                form->mnNoteMerge_Click();
                break;
        }
    }
};

TEST_P(Form1AbsorbTest, LaterNotesKeepTheirTempoAndUndoRedoAreExact) {
    const Case& c = GetParam();
    // Builds the song and applies each tempo option. The snapshot, the later tempos and starts,
    // and the slowest tempo are all taken before the edit runs.
    Build(c.song);
    for (qint32 i = 0; i < c.tempos.size(); ++i)
        NoteMan::SetNoteOption(Song().Datas[i], QStringLiteral("tempo"), c.tempos[i]);
    form->RedrawAll();
    const SongState before = Song().Snapshot();
    const QList<float> later = LastTempos(c.later);
    const QList<double> starts = LastStarts(c.later);
    // The slowest tempo sets the tolerance below: 2 ticks at it last 2 / (32 × slowest) s, for
    // example 2 / 1920 ≈ 0.00104 s at 60 bpm.
    float slowest = Song().GetTempo(0);
    for (qint32 i = 0; i < Song().NoteCount; ++i) slowest = std::min(slowest, Song().GetTempo(i));

    Run(c);
    // Words and tempo options must match the row, and the later elements must keep their tempos
    // exactly, not just within a tolerance.
    EXPECT_EQ(Words(), c.words);
    EXPECT_EQ(Tempos(), c.temposAfter);
    EXPECT_EQ(LastTempos(c.later), later);
    // The time taken or given is sung in whole multiples of 4 ticks: 2 ticks at the slower tempo at most.
    const QList<double> startsAfter = LastStarts(c.later);
    ASSERT_EQ(startsAfter.size(), starts.size());
    for (qsizetype k = 0; k < starts.size(); ++k)
        EXPECT_NEAR(startsAfter[k], starts[k], 2 / (32.0 * slowest) + 1e-9) << k;
    // Every element, not only the edited ones, must stay on the 4-tick grid.
    for (qint32 i = 0; i < Song().NoteCount; ++i) EXPECT_EQ(Song().Lengs[i] % 4, 0) << i;
    // Only rows that name lengths check them; the others check time, not ticks.
    if (!c.lengths.isEmpty()) EXPECT_EQ(Song().Lengs.mid(0, Song().NoteCount), c.lengths);
    // The edit must make a single undo step, however many elements it folds.
    ASSERT_EQ(Steps(), 1);

    const SongState after = Song().Snapshot();
    // Undo must give back the exact song before the edit and redo the exact song after it, with
    // snapshots compared whole.
    form->mnUndo_Click();
    EXPECT_EQ(Song().Snapshot(), before);
    form->mnRedo_Click();
    EXPECT_EQ(Song().Snapshot(), after);
}

// The kana used as sung words; a merge concatenates them, as in ka + ki.
const QString ka = U(u"か"), ki = U(u"き"), ku = U(u"く"), na = U(u"な"), ga = U(u"が");

// Rows give each element as word, ticks, note. In the row about a time that is no whole number of
// steps, the note at 128 bpm grows by 480 ticks, which take 480 / (32 × 128) ≈ 0.117 s, or 450
// ticks at the rest's 120. On the 4-tick grid that is 448, so the rest goes from 960 to 512,
// within 2 ticks of the time taken.
INSTANTIATE_TEST_SUITE_P(
    Edits, Form1AbsorbTest,
    ::testing::Values(
        Case{"rest removal hands the rest's tempo on",
             {{ka, 960, 40}, {"R", 480, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "132.00", "", ""},
             Edit::RestRemoval,
             0,
             0,
             {ka, na, ga},
             {"", "132.00", ""},
             2},
        Case{"rest removal keeps the absorbing note's own tempo and the next note's own tempo",
             {{ka, 960, 40}, {"R", 480, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"100.00", "132.00", "140.00", ""},
             Edit::RestRemoval,
             0,
             0,
             {ka, na, ga},
             {"100.00", "140.00", ""},
             2},
        Case{"rest removal in a row: the last rest's tempo plays after",
             {{ka, 960, 40}, {"R", 480, 40}, {"R", 480, 40}, {"R", 480, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "132.00", "", "140.00", "", ""},
             Edit::RestRemoval,
             0,
             0,
             {ka, "R", na, ga},
             {"", "132.00", "140.00", ""},
             2},
        Case{"a resize over the next rest",
             {{ka, 960, 40}, {"R", 480, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "132.00", "", ""},
             Edit::Resize,
             0,
             1380,
             {ka, na, ga},
             {"", "132.00", ""},
             2},
        Case{"a resize with Ctrl over the next sung note",
             {{ka, 960, 40}, {ki, 480, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "132.00", "", ""},
             Edit::CtrlResize,
             0,
             1380,
             {ka, na, ga},
             {"", "132.00", ""},
             2},
        Case{"a resize over the last rest leaves nothing to hand on",
             {{ka, 960, 40}, {"R", 480, 40}},
             {"", "132.00"},
             Edit::Resize,
             0,
             1380,
             {ka},
             {""},
             0},
        Case{"a merge",
             {{ka, 480, 40}, {ki, 480, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "132.00", "", ""},
             Edit::Merge,
             0,
             1,
             {ka + ki, na, ga},
             {"", "132.00", ""},
             2},
        Case{"a merge of several: the last tempo plays after",
             {{ka, 480, 40}, {ki, 480, 40}, {"R", 480, 40}, {ku, 480, 40}, {na, 480, 40}},
             {"", "132.00", "", "140.00", ""},
             Edit::Merge,
             0,
             3,
             {ka + ki + ku, na},
             {"", "140.00"},
             1},
        Case{"a merge before a note with its own tempo",
             {{ka, 480, 40}, {ki, 480, 40}, {na, 480, 40}},
             {"90.00", "132.00", "140.00"},
             Edit::Merge,
             0,
             1,
             {ka + ki, na},
             {"90.00", "140.00"},
             1},
        Case{"rest removal sings the rest's time on the 4-tick grid",
             {{ka, 960, 40}, {"R", 240, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "132.00", "", ""},
             Edit::RestRemoval,
             0,
             0,
             {ka, na, ga},
             {"", "132.00", ""},
             2},
        Case{"a resize over a rest that lasts under 2 ticks at the note's tempo",
             {{ka, 960, 40}, {"R", 4, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "240.00", "", ""},
             Edit::Resize,
             0,
             1380,
             {ka, na, ga},
             {"", "240.00", ""},
             2},
        Case{"a resize with Ctrl over a sung note that lasts under 2 ticks at the note's tempo",
             {{ka, 960, 40}, {ki, 20, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"60.00", "600.00", "", ""},
             Edit::CtrlResize,
             0,
             1380,
             {ka, na, ga},
             {"60.00", "600.00", ""},
             2},
        Case{"lengthening before a slower rest",
             {{ka, 960, 40}, {"R", 960, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "60.00", "", ""},
             Edit::Resize,
             0,
             1440,
             {ka, "R", na, ga},
             {"", "60.00", "", ""},
             2},
        Case{"lengthening before a slower rest whose next note has a tempo of its own",
             {{ka, 960, 40}, {"R", 960, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "60.00", "120.00", ""},
             Edit::Resize,
             0,
             1440,
             {ka, "R", na, ga},
             {"", "60.00", "120.00", ""},
             2,
             {1440, 720, 480, 480}},
        Case{"lengthening by a time that is no whole number of steps at the rest's tempo",
             {{ka, 960, 40}, {"R", 960, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"128.00", "120.00", "", ""},
             Edit::Resize,
             0,
             1440,
             {ka, "R", na, ga},
             {"128.00", "120.00", "", ""},
             2,
             {1440, 512, 480, 480}},
        Case{"shortening before a slower rest",
             {{ka, 960, 40}, {"R", 960, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "60.00", "", ""},
             Edit::Resize,
             0,
             480,
             {ka, "R", na, ga},
             {"", "60.00", "", ""},
             2},
        Case{"lengthening with Ctrl before a faster sung note",
             {{ka, 960, 40}, {ki, 1920, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"", "240.00", "", ""},
             Edit::CtrlResize,
             0,
             1440,
             {ka, ki, na, ga},
             {"", "240.00", "", ""},
             2},
        Case{"shortening before a faster rest",
             {{ka, 960, 40}, {"R", 960, 40}, {na, 480, 40}, {ga, 480, 40}},
             {"100.00", "240.00", "", ""},
             Edit::Resize,
             0,
             480,
             {ka, "R", na, ga},
             {"100.00", "240.00", "", ""},
             2}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace

namespace {

// Songs near the longest the roll can show or a file keeps, where a slower element's time takes many more
// ticks at the tempo of the note that takes it (a rest at 4 bpm after a note at 600 lasts 150 times its
// ticks), and a faster element's many more ticks of the time a slower note gives up.
class Form1AbsorbLimitTest : public RollFixture {
protected:
    // The same starting view and quantize unit as the table tests.
    void SetUp() override {
        RollFixture::SetUp();
        form->VScroll1->SetValue(30);
        form->cmbQuntize->setCurrentIndex(kUnitNone);
    }
};

// Runs the past-the-roll case once for each edit kind named in the instantiation below.
class Form1AbsorbPastTheRollTest : public Form1AbsorbLimitTest, public ::testing::WithParamInterface<Edit> {};

// Shortening note 0 from 960 to 480 ticks hands 72,000 ticks to the rest, which would then reach
// 13,832,000. The edit must be refused with the NoteTooLong prompt and leave the song, the undo
// steps and the modified flag untouched.
TEST_F(Form1AbsorbLimitTest, AResizeThatWouldMakeTheNextElementLongerThanAFileKeepsIsRefused) {
    // The note gives up 480 ticks at 4 bpm: 72,000 at the rest's 600, past the longest element.
    Build({{ka, 960, 40}, {"R", 13760000, 40}, {na, 480, 40}});
    NoteMan::SetNoteOption(Song().Datas[0], QStringLiteral("tempo"), QStringLiteral("4.00"));
    NoteMan::SetNoteOption(Song().Datas[1], QStringLiteral("tempo"), QStringLiteral("600.00"));
    form->RedrawAll();
    const SongState before = Song().Snapshot();
    Resize(0, 480, 0);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].prompt, SongLength::NoteTooLong().Description());
    EXPECT_EQ(Song().Snapshot(), before);
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(Song().Modified);
}

// Each edit would grow the song through the tempo ratio of 600 to 4, a factor of 150. The resize
// grows a rest by 72,000 ticks, and the merge would take the 80,000-tick rest at 4 bpm as
// 12,000,000 ticks at the note's 600; fillers first bring the song near the roll's length.
TEST_P(Form1AbsorbPastTheRollTest, IsRefusedAndLeavesTheSong) {
    qint32 note = 0;
    if (GetParam() == Edit::Resize) {
        // Five fillers of 12,560,000 ticks bring the song to 62,801,920 ticks before the resize.
        const qint32 filler = 12560000;
        Build({{ka, 960, 40},
               {"R", 960, 40},
               {ku, filler, 40},
               {ku, filler, 40},
               {ku, filler, 40},
               {ku, filler, 40},
               {ku, filler, 40}});
        NoteMan::SetNoteOption(Song().Datas[0], QStringLiteral("tempo"), QStringLiteral("4.00"));
        NoteMan::SetNoteOption(Song().Datas[1], QStringLiteral("tempo"), QStringLiteral("600.00"));
    } else {
        // Four fillers of 12,800,000 ticks put the song at 51,281,440 ticks, with the note and its
        // rest at elements 4 and 5.
        const qint32 filler = 12800000;
        Build({{ku, filler, 40},
               {ku, filler, 40},
               {ku, filler, 40},
               {ku, filler, 40},
               {ka, 960, 40},
               {"R", 80000, 40},
               {na, 480, 40}});
        note = 4;
        NoteMan::SetNoteOption(Song().Datas[4], QStringLiteral("tempo"), QStringLiteral("600.00"));
        NoteMan::SetNoteOption(Song().Datas[5], QStringLiteral("tempo"), QStringLiteral("4.00"));
    }
    form->RedrawAll();
    const SongState before = Song().Snapshot();

    switch (GetParam()) {
        case Edit::Merge:
            Select(note, note + 1);
            form->mnNoteMerge_Click();
            break;
        case Edit::Resize:
            // The note gives up 480 ticks at 4 bpm: 72,000 at the rest's 600.
            Resize(note, 480, 0);
            break;
        // Rest removal selects every element and answers its prompt with 100000.
        default: {
            Select(0, Song().NoteCount - 1);
            const auto hook = Answer({"100000"});
            form->mnRemoveR_Click();
        }
    }
    // Rest removal refuses without any prompt and keeps the rest; merge and resize show the
    // TooLong prompt exactly once. In every case the song, the undo steps and the modified flag
    // stay as they were.
    if (GetParam() == Edit::RestRemoval) {
        // The note keeps its rest.
        EXPECT_TRUE(prompts.Calls().empty());
    } else {
        ASSERT_EQ(prompts.Calls().size(), 1u);
        EXPECT_EQ(prompts.Calls()[0].prompt, SongLength::TooLong().Description());
    }
    EXPECT_EQ(Song().Snapshot(), before);
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(Song().Modified);
}

// Names the instances Merge, RestRemoval and Resize instead of by index.
INSTANTIATE_TEST_SUITE_P(Edits, Form1AbsorbPastTheRollTest,
                         ::testing::Values(Edit::Merge, Edit::RestRemoval, Edit::Resize),
                         [](const ::testing::TestParamInfo<Edit>& info) {
                             return std::string(info.param == Edit::Merge         ? "Merge"
                                                : info.param == Edit::RestRemoval ? "RestRemoval"
                                                                                  : "Resize");
                         });

}  // namespace
