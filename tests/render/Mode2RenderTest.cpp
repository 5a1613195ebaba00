// Mode2 pitch curves and vibrato: steps, segment shapes, neighbouring notes and vibrato cases.
#include <map>

#include "Mode2Render.h"
#include "NoteMan.h"
#include "RenderSongTest.h"
#include "RuntimeError.h"

namespace {

class Mode2RenderTest : public RenderSongTest {
protected:
    QStringList Pitches(int i) const {
        const QString list = NoteMan::GetNoteOption(song.Datas[i], QStringLiteral("pitches"));
        return list.isEmpty() ? QStringList() : list.split(u' ');
    }
    QString Expression(int i) const {
        return NoteMan::GetNoteOption(song.Datas[i], QStringLiteral("expression"));
    }

    // Checks chosen items; item 0 also carries the tempo after "Q".
    static void ExpectItems(const QStringList& list, const std::map<int, QString>& items, const char* what) {
        for (const auto& [k, value] : items) {
            ASSERT_LT(k, list.size()) << what;
            EXPECT_EQ(list[k], value) << what << " item " << k;
        }
    }
};

TEST(PitchStepTest, FiveTicksInWholeSamples) {
    struct Case {
        float tempo;
        qint32 samples;
    } cases[] = {{120, 230}, {100, 276}, {60, 459}, {95.5f, 289}};
    for (const Case& c : cases) EXPECT_EQ(Mode2Render::PitchStepSamples(c.tempo), c.samples) << c.tempo;
    // A step of no samples would loop forever over a note.
    for (float tempo : {0.0f, 60000.0f, -120.0f}) {
        EXPECT_THROW(Mode2Render::PitchStepSamples(tempo), RuntimeError) << tempo;
    }
}

TEST_F(Mode2RenderTest, TheListSpacingFollowsTheTempo) {
    struct Case {
        float tempo;
        qsizetype items;
        const char* first;
    } cases[] = {{120, 20, "0Q120"}, {100, 16, "0Q100"}, {60, 10, "0Q60"}, {95.5f, 16, "0Q95.5"}};
    for (const Case& c : cases) {
        song.Tempo = c.tempo;
        SetNotes({{"a", 36, 1920, "0:0\t\t\t\t\tPBS=0;0\\nPBW=100\\nPBY=10\\nPBM=s"}});
        Mode2Render::RenderNotePitches(song, 0);
        const QStringList list = Pitches(0);
        EXPECT_EQ(list.size(), c.items) << c.tempo;  // the list ends at the curve's last point
        EXPECT_EQ(list.value(0), c.first) << c.tempo;
    }
}

TEST_F(Mode2RenderTest, SegmentShapes) {
    // From 0 to 100 cents over 100 ms; item 10 lies 52.15 ms in.
    struct Case {
        const char *options, *item10;
    } cases[] = {
        {"PBW=100\\nPBY=10\\nPBM=s", "52"}, {"PBW=100\\nPBY=10\\nPBM=r", "73"},
        {"PBW=100\\nPBY=10\\nPBM=j", "31"}, {"PBW=100\\nPBY=10\\nPBM=S", "53"},
        {"PBW=100\\nPBY=10\\nPBM=x", "53"}, {"PBW=100\\nPBY=10", "53"},
    };
    for (const Case& c : cases) {
        SetNotes({{"a", 36, 1920, QStringLiteral("0:0\t\t\t\t\tPBS=0;0\\n") + c.options}});
        Mode2Render::RenderNotePitches(song, 0);
        ExpectItems(Pitches(0), {{0, "0Q120"}, {10, c.item10}}, c.options);
    }
}

TEST_F(Mode2RenderTest, MissingHeightsAndShapesAndSegmentBoundaries) {
    struct Case {
        const char* options;
        std::map<int, QString> items;
    } cases[] = {
        // The second segment has no height (0) and no shape (S-curve): 100 down to 0.
        {"PBS=0;0\\nPBW=100 100\\nPBY=10\\nPBM=s", {{10, "52"}, {29, "48"}}},
        // Item 1 lies exactly on the boundary: the later segment's start height.
        {"PBS=0;0\\nPBW=5.2154195 20\\nPBY=3 8\\nPBM=s s", {{0, "0Q120"}, {1, "30"}}},
    };
    for (const Case& c : cases) {
        SetNotes({{"a", 36, 1920, QStringLiteral("0:0\t\t\t\t\t") + c.options}});
        Mode2Render::RenderNotePitches(song, 0);
        ExpectItems(Pitches(0), c.items, c.options);
    }
}

TEST_F(Mode2RenderTest, WithoutAPreviousSungNoteTheCurveStartsAtItsOwnHeight) {
    const QString curve = QStringLiteral("0:0\t\t\t\t\tPBS=20;5\\nPBW=100\\nPBY=0\\nPBM=s");
    const std::map<int, QString> items{{0, "0Q120"}, {3, "0"}, {4, "49"}, {10, "33"}};
    SetNotes({{"a", 29, 1920, curve}});
    Mode2Render::RenderNotePitches(song, 0);
    ExpectItems(Pitches(0), items, "first note");

    SetNotes({{"R", 29, 1920, ""}, {"a", 36, 1920, curve}});
    Mode2Render::RenderNotePitches(song, 1);
    ExpectItems(Pitches(1), items, "after a rest");
    EXPECT_EQ(song.Datas[0], QString());  // nothing goes into the rest
}

TEST_F(Mode2RenderTest, ANoteAfterAFifthLowerStartsFromThePreviousPitch) {
    SetNotes(
        {{"a", 29, 1920, "0:0"}, {"a", 36, 1920, "100:40\t\t\t\t\tPBS=-80\\nPBW=10 5\\nPBY=3 0\\nPBM=s s"}});
    Mode2Render::RenderNotePitches(song, 0);
    Mode2Render::RenderNotePitches(song, 1);

    // Its own list: -700 before the first point (20 ms in), then up from -700; it ends with the curve.
    const QStringList own = Pitches(1);
    ExpectItems(own, {{0, "-700Q120"}, {3, "-700"}, {4, "-638"}, {6, "22"}}, "own");
    EXPECT_EQ(own.size(), 7);

    // In the previous note's list the curve begins at that note's own pitch, rises towards
    // 300 + 700 cents and stays at 700 after its end; nothing is written before it.
    const QStringList previous = Pitches(0);
    ExpectItems(previous, {{0, "0Q120"}, {80, ""}, {81, "178"}, {83, "712"}, {84, "700"}, {85, "700"}},
                "previous");
    EXPECT_EQ(previous.size(), 86);
}

TEST_F(Mode2RenderTest, VibratoOnTheLastPartOfTheNote) {
    // 50% of 500 ms: from 250 ms to the end; cycle 100 ms, depth 20 cents.
    struct Case {
        const char* vbr;
        std::map<int, QString> items;
        std::map<int, QString> expression;  // empty: no "expression" option
    } cases[] = {
        {"50 100 20 0 0 0 0 50",
         {{0, "0Q120"},
          {10, "0"},
          {47, "0"},
          {48, "0"},
          {50, "13"},
          {53, "20"},
          {58, "-3"},
          {95, "6"},
          {96, "0"}},
         {{10, "0"}, {50, "13"}, {53, "20"}, {58, "-3"}, {96, "0"}}},
        {"50 0 20 0 0 0 0 0", {{50, "7"}, {58, "20"}, {70, "-9"}}, {}},  // cycle 0 means 200 ms
        {"50 100 20 20 20 0 0 150",
         {{50, "3"}, {53, "11"}, {90, "11"}, {95, "1"}},
         {{50, "5"}, {53, "21"}, {90, "23"}, {95, "1"}}},  // fades of 50 ms; intensity limited to 2
        {"50 100 20 0 0 25 50 50", {{48, "-10"}, {58, "30"}, {95, "29"}}, {{48, "-10"}, {58, "30"}}},
    };
    for (const Case& c : cases) {
        SetNotes({{"a", 36, 1920, QStringLiteral("0:0\t\t\t\t\tVBR=") + c.vbr}});
        Mode2Render::RenderNotePitches(song, 0);
        const QStringList list = Pitches(0);
        EXPECT_EQ(list.size(), 97) << c.vbr;  // the note's whole rendered length
        EXPECT_FALSE(list.contains(QString())) << c.vbr;
        ExpectItems(list, c.items, c.vbr);
        if (c.expression.empty()) {
            EXPECT_EQ(Expression(0), QString()) << c.vbr;
        } else {
            const QStringList expression = Expression(0).split(u' ');
            EXPECT_EQ(expression.size(), 97) << c.vbr;
            ExpectItems(expression, c.expression, c.vbr);
        }
    }
}

TEST_F(Mode2RenderTest, NoVibratoWhenTooShortOrIncomplete) {
    for (const char* vbr : {"50 100 20 0 0 0", "10 100 20 0 0 0 0 50", ""}) {
        SetNotes({{"a", 36, 1920, QStringLiteral("0:0\t\t\t\t\tVBR=") + vbr}});
        const QString before = song.Datas[0];
        Mode2Render::RenderNotePitches(song, 0);
        EXPECT_EQ(song.Datas[0], before) << vbr;
    }
}

TEST_F(Mode2RenderTest, TheVibratoEndReachesIntoTheNextNote) {
    SetNotes({{"a", 36, 1920, "0:0\t\t\t\t\tVBR=50 100 20 0 0 0 0 50"}, {"a", 36, 1920, "60:0"}});
    Mode2Render::RenderNotePitches(song, 0);
    EXPECT_EQ(Pitches(0).size(), 86);  // up to where the next note's sound takes over

    // The next note's first 60 ms (12 items) lie before its start, inside this vibrato.
    Mode2Render::RenderNotePitches(song, 1);
    const QStringList next = Pitches(1);
    ExpectItems(next, {{0, "-12Q120"}, {5, "17"}, {11, "3"}, {12, "0"}}, "next");
    EXPECT_EQ(next.size(), 13);
    EXPECT_EQ(Expression(1), QString());
}

TEST_F(Mode2RenderTest, RangeKeepsTheCurvesAsPitchLists) {
    SetNotes({{"a", 36, 1920, "0:0\t\t\t\t\tPBS=0;5\\nPBW=100\\nexpression=1"}, {"a", 36, 1920, "0:0"}});
    Mode2Render::RenderMode2Range(song, 0, 1);
    const QStringList first = NoteMan::SplitRecord(song.Datas[0]);
    EXPECT_TRUE(first[3].startsWith("50Q120 49 ")) << first[3].toStdString();
    EXPECT_EQ(first[5], "PBS=0;5\\nPBW=100");
    EXPECT_EQ(song.Datas[1], "0:0\t\t\t\t\t");
}

}  // namespace
