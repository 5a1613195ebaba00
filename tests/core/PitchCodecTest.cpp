// The pitch list codec: value codes, runs and whole lists.
#include <gtest/gtest.h>

#include "GlobalSettings.h"
#include "PitchCodec.h"

using namespace PitchCodec;

namespace {

// Each value becomes two base-64 digits, high digit first, with negatives taken modulo 4096. For
// example, 100 = 1·64 + 36 gives "Bk", and -1 becomes 4095, giving "//". Out-of-range values
// clamp, so 2048 encodes like 2047.
TEST(PitchCodec, ValueCodes) {
    const struct {
        qint16 v;
        const char* code;
    } cases[] = {
        {0, "AA"},  {1, "AB"},  {63, "A/"},   {64, "BA"},   {100, "Bk"},
        {-1, "//"}, {-5, "/7"}, {-100, "+c"}, {2047, "f/"}, {-2048, "gA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodePitch12(c.v), c.code) << c.v;
        EXPECT_EQ(DecodePitch12(c.code), c.v) << c.code;
    }
    EXPECT_EQ(EncodePitch12(2048), "f/");
    EXPECT_EQ(EncodePitch12(-2049), "gA");
    // Every 12-bit value must decode back to itself.
    for (int v = -2048; v <= 2047; ++v) ASSERT_EQ(DecodePitch12(EncodePitch12(qint16(v))), v);
}

// Items are separated by single blanks. An empty item or text with no leading number reads as 0,
// so "7x" reads as 7. Values clamp to -2048..2047, and the decoded list is joined with single
// blanks.
TEST(PitchCodec, ValuesRoundHalfUpAndClamp) {
    const struct {
        const char *list, *codes, *decoded;
    } cases[] = {
        {"", "", ""},
        {"0 1 -1", "AAAB//", "0 1 -1"},
        {"2.5 -2.5 0.4", "AD/+AA", "3 -2 0"},  // floor(x + 0.5)
        {"2048 -2049 1e9", "f/gAf/", "2047 -2048 2047"},
        {"1  2", "ABAAAC", "1 0 2"},  // two spaces hold an empty item, read as 0
        {"abc 7x", "AAAH", "0 7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodePitchValues(c.list), c.codes) << c.list;
        EXPECT_EQ(DecodePitchValues(c.codes), c.decoded) << c.list;
    }
}

// A run of equal codes is written once and then followed by "#n#", where n is the number of
// further copies. "AAAAAAAAAA" holds five "AA", giving "AA#4#". A single repeat gets a marker only
// at the end of the list.
TEST(PitchCodec, RunsPackAndUnpack) {
    const struct {
        const char *codes, *packed;
    } cases[] = {
        {"", ""},
        {"AB", "AB"},
        {"ABAB", "AB#1#"},     // one repeat at the end: a marker
        {"ABABAC", "ABABAC"},  // one repeat inside: the code again
        {"AAAAAAAF", "AA#2#AF"},
        {"AAAAAAAAAA", "AA#4#"},
        {"AFAAAAAF", "AFAAAAAF"},
        {"//////ABABAB", "//#2#AB#2#"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackRuns(c.codes), c.packed) << c.codes;
        EXPECT_EQ(UnpackRuns(c.packed), c.codes) << c.packed;
    }
}

TEST(PitchCodec, UnpackStopsAtBrokenMarkers) {
    const struct {
        const char *packed, *codes;
    } cases[] = {
        {"AA#2", "AAAAAA"},        // no closing "#": the copies, then the end
        {"AA#2#ABC", "AAAAAAAB"},  // a lone last character is not read
        {"#3#AB", "AB"},           // nothing to repeat yet
        {"AA#x#AB", "AAAB"},       // a count without number repeats nothing
        {"AA#-4#AB", "AAAB"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnpackRuns(c.packed), c.codes) << c.packed;
}

// Run markers may ask for any number of points; a decoded list keeps its first kMaxPitchPoints.
TEST(PitchCodec, DecodedListsAreHeldToTheirBound) {
    QString manyRuns;  // the first run alone is past the bound
    for (int run = 0; run < 64; ++run) manyRuns += EncodePitch12(qint16(run)) + "#1048575#";
    const struct {
        QString packed;
        const char* last;  // the last code kept
    } cases[] = {
        {"AA#999999999999#", "AA"}, {"AA#1e300#AB", "AA"}, {manyRuns, "AA"},
        {"AA#65534#AB", "AB"},      {"AA#65535#AB", "AA"},
    };
    // The bound counts points of two characters each. "AA#65534#AB" holds 65535 points of "AA"
    // plus "AB" and fits exactly, while one copy more pushes "AB" out, so kMaxPitchPoints is
    // 65536.
    for (const auto& c : cases) {
        const QString codes = UnpackRuns(c.packed);
        EXPECT_EQ(codes.size(), 2 * kMaxPitchPoints) << c.packed.left(30).toStdString();
        EXPECT_EQ(codes.right(2), c.last) << c.packed.left(30).toStdString();
    }
    // The second argument sets a smaller bound in points: 2 keeps "ABAC", and 3 stops the run
    // after three "AB".
    EXPECT_EQ(UnpackRuns("ABACAD#5#AE", 2), "ABAC");
    EXPECT_EQ(UnpackRuns("AB#5#AC", 3), "ABABAB");

    // The list is rebuilt as first value, "Q" and tempo, followed by the remaining values. It is
    // held to the same bound, so the first run alone fills it with zeros.
    const QString list = DecodePitchList("!120 " + manyRuns);
    EXPECT_EQ(list, "0Q120" + QString(" 0").repeated(kMaxPitchPoints - 1));
    EXPECT_EQ(DecodePitchList("!120 ABAC#9#AD", 3), "1Q120 2 2");
}

// The second argument forces encoding. "5Q120 0 0" becomes "!120 " followed by the packed codes
// for 5, 0 and 0. Clamping cannot be undone, so 3000 decodes as 2047, and an empty item comes back
// as 0.
TEST(PitchCodec, WorkedListExamples) {
    const struct {
        const char *list, *encoded, *decoded;
    } cases[] = {
        {"5Q120 0 0", "!120 AFAA#1#", "5Q120 0 0"},
        {"0Q120 0 0 0 0", "!120 AA#4#", "0Q120 0 0 0 0"},
        {"1Q120 1 2", "!120 ABABAC", "1Q120 1 2"},
        {"0Q120 0 0 5", "!120 AA#2#AF", "0Q120 0 0 5"},
        {"-100Q150 -100 2047 3000", "!150 +c+cf/#1#", "-100Q150 -100 2047 2047"},
        {"2.5Q125.45 0.4", "!125.45 ADAA", "3Q125.45 0"},
        {"5Q120 0  1", "!120 AFAAAAAB", "5Q120 0 0 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodePitchList(c.list, true), c.encoded) << c.list;
        EXPECT_EQ(DecodePitchList(c.encoded), c.decoded) << c.list;
    }
}

// A list with no "Q", no values after the first, or a leading blank passes unchanged. An empty
// tempo is still encoded, but "! ..." passes the decoder unchanged. "!120" without a blank passes
// too, while "!120 " and "!120 AB" decode to "Q120" and "1Q120".
TEST(PitchCodec, OtherShapesPassUnchanged) {
    for (const char* list : {"5Q120", "5 0 0", "12 3 4", "", " 5Q120 0", "5Q120"}) {
        EXPECT_EQ(EncodePitchList(list, true), list) << list;
    }
    EXPECT_EQ(EncodePitchList("5Q 0 0", true), "! AFAA#1#");
    for (const char* text : {"! AFAA#1#", "!120", "120 AB", "", "5Q120 0 0"}) {
        EXPECT_EQ(DecodePitchList(text), text) << text;
    }
    EXPECT_EQ(DecodePitchList("!120 "), "Q120");
    EXPECT_EQ(DecodePitchList("!120 AB"), "1Q120");
}

// Without the second argument, the global EncPitchDatas setting decides whether to encode. The
// test saves the setting and restores it afterwards.
TEST(PitchCodec, EncodingFollowsTheSetting) {
    AppSettings& s = GlobalSettings::App();
    const bool old = s.EncPitchDatas;
    s.EncPitchDatas = false;
    EXPECT_EQ(EncodePitchList("5Q120 0 0"), "5Q120 0 0");
    s.EncPitchDatas = true;
    EXPECT_EQ(EncodePitchList("5Q120 0 0"), "!120 AFAA#1#");
    s.EncPitchDatas = old;
}

}  // namespace
