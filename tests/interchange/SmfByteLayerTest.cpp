// The SMF byte layer: number writers and readers, meta texts and walking a track chunk.
#include <gtest/gtest.h>

#include <functional>

#include "RuntimeError.h"
#include "SMF.h"
#include "SmfTestTools.h"

using SmfTestTools::Hex;
using SmfTestTools::HexText;

namespace {

// One writer call, named for the test output, and the hex bytes it must append.
struct WriterCase {
    const char* name;
    std::function<void(SMF::TrackBuffer&)> append;
    const char* bytes;
};

class WriterTest : public testing::TestWithParam<WriterCase> {};

TEST_P(WriterTest, AppendsExactlyItsBytes) {
    // Starting with one byte already in the buffer shows that each writer appends rather than
    // replacing or clearing what is there.
    SMF::TrackBuffer buffer("\x7E", 1);  // what stood there before stays in front
    GetParam().append(buffer);
    // Both sides go through HexText, so a mismatch prints as readable hex pairs rather than raw
    // bytes.
    EXPECT_EQ(HexText(buffer), HexText(Hex("7E") + Hex(GetParam().bytes)));
}

// Worked numbers: 480 = 3·128 + 96 gives groups 03 and 60, with the high bit set on every group
// but the last, so "83 60". 16384 = 1·128² gives "81 80 00". Bends go out low 7 bits first: 8192
// gives low 00 and high 40. 500000 is 0x07A120.
INSTANTIATE_TEST_SUITE_P(
    Writers, WriterTest,
    testing::Values(
        WriterCase{"VarLen0", [](auto& b) { SMF::AppendVarLen(b, 0); }, "00"},
        WriterCase{"VarLen127", [](auto& b) { SMF::AppendVarLen(b, 127); }, "7F"},
        WriterCase{"VarLen128", [](auto& b) { SMF::AppendVarLen(b, 128); }, "81 00"},
        WriterCase{"VarLen480", [](auto& b) { SMF::AppendVarLen(b, 480); }, "83 60"},
        WriterCase{"VarLen1920", [](auto& b) { SMF::AppendVarLen(b, 1920); }, "8F 00"},
        WriterCase{"VarLen16384", [](auto& b) { SMF::AppendVarLen(b, 16384); }, "81 80 00"},
        WriterCase{"VarLen268435455", [](auto& b) { SMF::AppendVarLen(b, 268435455); }, "FF FF FF 7F"},
        WriterCase{"VarLen268435456", [](auto& b) { SMF::AppendVarLen(b, 268435456); }, "81 80 80 80 00"},
        WriterCase{"VarLenMax", [](auto& b) { SMF::AppendVarLen(b, 2147483647); }, "87 FF FF FF 7F"},
        WriterCase{"Bend8192", [](auto& b) { SMF::AppendBend14(b, 8192); }, "00 40"},
        WriterCase{"Bend16383", [](auto& b) { SMF::AppendBend14(b, 16383); }, "7F 7F"},
        // Beyond the 14 bits a bend is held at the top, never wrapped into a downward bend.
        WriterCase{"Bend16384HeldAtTop", [](auto& b) { SMF::AppendBend14(b, 16384); }, "7F 7F"},
        WriterCase{"Bend24576HeldAtTop", [](auto& b) { SMF::AppendBend14(b, 24576); }, "7F 7F"},
        WriterCase{"BendNegative", [](auto& b) { SMF::AppendBend14(b, -5); }, "00 00"},
        WriterCase{"Tempo500000", [](auto& b) { SMF::Append24BE(b, 500000); }, "07 A1 20"},
        WriterCase{"TempoTooLargeHeld", [](auto& b) { SMF::Append24BE(b, 0x1000000); }, "FF FF FF"},
        WriterCase{"TempoNegative", [](auto& b) { SMF::Append24BE(b, -1); }, "00 00 00"},
        WriterCase{"LongNegative", [](auto& b) { SMF::AppendLongBE(b, -1); }, "00 00 00 00"},
        WriterCase{"Long", [](auto& b) { SMF::AppendLongBE(b, 0x01020304); }, "01 02 03 04"},
        WriterCase{"Int480", [](auto& b) { SMF::AppendIntBE(b, 480); }, "01 E0"},
        WriterCase{"IntNegative", [](auto& b) { SMF::AppendIntBE(b, -2); }, "00 00"},
        WriterCase{"Bytes", [](auto& b) { SMF::AppendBytes(b, Hex("01 02")); }, "01 02"},
        WriterCase{"NoBytes", [](auto& b) { SMF::AppendBytes(b, {}); }, ""},
        WriterCase{"MetaControl", [](auto& b) { SMF::AppendMetaText(b, 3, QStringLiteral("Control")); },
                   "FF 03 07 43 6F 6E 74 72 6F 6C"},
        // The length counts the ANSI bytes, not the characters.
        WriterCase{"MetaKana", [](auto& b) { SMF::AppendMetaText(b, 5, QStringLiteral("あか")); },
                   "FF 05 04 82 A0 82 A9"}),
    [](const auto& info) { return std::string(info.param.name); });

// A negative length is refused before anything is written, so the buffer stays empty.
TEST(SmfWriters, NegativeVarLenIsAnOverflow) {
    SMF::TrackBuffer buffer;
    try {
        SMF::AppendVarLen(buffer, -1);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrOverflow);
    }
    EXPECT_TRUE(buffer.isEmpty());
}

// One reader call on the given bytes. Value is what it must return and consumed is the input
// position afterwards; position is checked only when no overflow is expected.
struct ReaderCase {
    const char* bytes;
    std::function<qint64(SmfInput&)> read;
    qint64 value;  // -1000: RuntimeError 6
    qint64 consumed;
};

class ReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, ReadsValueOrOverflows) {
    SmfInput in(Hex(GetParam().bytes));
    if (GetParam().value == -1000) {
        try {
            GetParam().read(in);
            FAIL() << "no overflow";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrOverflow);
        }
        return;
    }
    EXPECT_EQ(GetParam().read(in), GetParam().value);
    EXPECT_EQ(in.Position(), GetParam().consumed);
}

const auto kLong = [](SmfInput& in) -> qint64 { return SMF::ReadLongBE(in); };
const auto kInt = [](SmfInput& in) -> qint64 { return SMF::ReadIntBE(in); };
const auto kVar = [](SmfInput& in) -> qint64 { return SMF::ReadVarLen(in); };

// Worked numbers: "80 00" is 32768, past a signed 16-bit int, and "88 80 80 80 00" is 8·2^28 =
// 2^31, past a signed 32-bit long, so both overflow. "83 60 55" stops after two bytes and leaves
// 55 unread. A lone "83" reads its missing byte as 0: 3·128 = 384.
INSTANTIATE_TEST_SUITE_P(
    Readers, ReaderTest,
    testing::Values(ReaderCase{"7F FF", kInt, 32767, 2}, ReaderCase{"80 00", kInt, -1000, 0},
                    ReaderCase{"00 00 00 06", kLong, 6, 4}, ReaderCase{"80 00 00 00", kLong, -1000, 0},
                    ReaderCase{"83 60 55", kVar, 480, 2}, ReaderCase{"87 FF FF FF 7F", kVar, 2147483647, 5},
                    ReaderCase{"88 80 80 80 00", kVar, -1000, 0},
                    // Leading zero groups are allowed in any number.
                    ReaderCase{"80 80 80 80 80 80 05", kVar, 5, 7},
                    // Past the end of the file a byte reads as 0.
                    ReaderCase{"01", kLong, 0x01000000, 1}, ReaderCase{"83", kVar, 384, 1},
                    ReaderCase{"", kInt, 0, 0}));

// The count is overwritten with the bytes used by each number (three for "81 80 00", one for
// "7F"), not added to the 99 it held.
TEST(SmfReaders, VarLenCountCountsTheBytes) {
    SmfInput in(Hex("81 80 00 7F"));
    qint16 count = 99;
    EXPECT_EQ(SMF::ReadVarLenCount(in, count), 16384);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(SMF::ReadVarLenCount(in, count), 127);
    EXPECT_EQ(count, 1);
}

// An oversized request returns just the three bytes present. After the end, a single byte reads as
// 0 and a block read is empty.
TEST(SmfReaders, BlockReadsHoldOnlyTheBytesPresent) {
    SmfInput in(Hex("01 02 03"));
    EXPECT_EQ(in.ReadBytes(2147483647), Hex("01 02 03"));
    EXPECT_TRUE(in.AtFileEnd());
    EXPECT_EQ(in.ReadByte(), 0);
    EXPECT_TRUE(in.ReadBytes(5).isEmpty());
}

// Wraps the event bytes in a track chunk with its header and length.
QByteArray Track(const QByteArray& events) { return SmfTestTools::TrackChunk(events); }

// Tempos and texts start with one entry each, so a test can see that the reader appends after what
// the lists held.
struct ChunkResult {
    qint32 result = 0;
    QStringList tempos{QStringLiteral("earlier entry")};
    QStringList texts{QStringLiteral("earlier text")};
    QString name;
    QStringList messages;
    qint64 position = 0;
    bool open = false;
};

// Collects what one ReadTrackChunk call leaves behind: the return value, the lists, the shared
// SMF::TrackName, any messages raised during the read, and where the input stands.
ChunkResult ReadChunk(const QByteArray& bytes) {
    SmfTestTools::MessageCapture capture;
    SmfInput in(bytes);
    ChunkResult r;
    r.result = SMF::ReadTrackChunk(in, r.tempos, r.texts);
    r.name = SMF::TrackName;
    r.messages = capture.messages;
    r.position = in.Position();
    r.open = in.IsOpen();
    return r;
}

// The note, program, controller, system-exclusive, bend, F8, F6 and F2 events are walked over
// without adding anything. Tempo entries read as "tick microseconds": the second tempo comes after
// delta 8F 00 = 1920, with 06 1A 80 = 400000.
TEST(ReadTrackChunk, CollectsTemposTextsAndNameAfterWhatTheListsHeld) {
    const QByteArray events = Hex("00 FF 03 04") + "Lead" + Hex("00 FF 51 03 07 A1 20") +
                              Hex("00 FF 01 03 82 A0 41") +  // "あA" in CP932
                              Hex("00 90 3C 64 00 C0 05 00 B0 07 64 00 F0 03 01 02 F7 00 F7 02 01 02") +
                              Hex("8F 00 FF 51 03 06 1A 80 00 FF 01 00 00 FF 02 01 43 00 E0 00 40") +
                              Hex("00 F8 00 F6 00 F2 01 02 00 FF 2F 00");
    const ChunkResult r = ReadChunk(Track(events));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.tempos, (QStringList{"earlier entry", "0 500000", "1920 400000"}));
    // A text event of length 0 still adds an (empty) line; the copyright text is dropped.
    EXPECT_EQ(r.texts, (QStringList{"earlier text", QStringLiteral("あA"), QString()}));
    EXPECT_EQ(r.name, "Lead");
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST(ReadTrackChunk, ANameOfLengthZeroLeavesTheNameEmpty) {
    // Reading a named track first sets TrackName to "Lead". The next read must then clear it, not
    // keep the earlier name.
    ReadChunk(Track(Hex("00 FF 03 04") + "Lead" + Hex("00 FF 2F 00")));
    EXPECT_EQ(ReadChunk(Track(Hex("00 FF 03 00 00 FF 2F 00"))).name, "");
}

// After 90, "60 3C 00" is a second note event 96 ticks later. After C0, "00 06" reuses the
// one-data-byte program status.
TEST(ReadTrackChunk, RunningStatusRepeatsTheLastChannelStatus) {
    const ChunkResult r = ReadChunk(
        Track(Hex("00 FF 51 03 07 A1 20 00 90 3C 64 60 3C 00 00 C0 05 00 06 00 FF 01 01 41 00 FF 2F 00")));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.tempos.last(), "0 500000");
    EXPECT_EQ(r.texts, (QStringList{"earlier text", "A"}));
    EXPECT_TRUE(r.messages.isEmpty());
}

// A lyric between notes leaves the status in force, as other readers take it.
TEST(ReadTrackChunk, RunningStatusGoesOnAcrossAMetaEvent) {
    const ChunkResult r = ReadChunk(
        Track(Hex("00 90 3C 64 00 FF 01 01 41 60 3C 00 00 FF 51 03 07 A1 20 00 3E 64 00 FF 2F 00")));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.texts, (QStringList{"earlier text", "A"}));
    // The tempo lands at tick 96 because the lyric's delta is 0 and the repeated note's delta 60
    // is 96.
    EXPECT_EQ(r.tempos.last(), "96 500000");
    EXPECT_TRUE(r.messages.isEmpty());
}

// Each track must stop with ErrBadFileFormat and raise no message first.
TEST(ReadTrackChunk, ADataByteWithNoStatusToRepeatIsAFormatError) {
    const char* tracks[] = {
        "00 3C 64 00 FF 2F 00",              // at the start of the track
        "00 90 3C 64 00 F0 01 F7 00 3C 00",  // a system-exclusive event ends the running status
        "00 FF 01 01 41 00 3C 00",           // a meta event with no status before it
    };
    for (const char* events : tracks) {
        SmfTestTools::MessageCapture capture;
        try {
            ReadChunk(Track(Hex(events)));
            ADD_FAILURE() << events << ": no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrBadFileFormat) << events;
        }
        EXPECT_TRUE(capture.messages.isEmpty()) << events;
    }
}

TEST(ReadTrackChunk, WithoutAHeaderReturnsMinusOneAndClosesTheInput) {
    // The chunk is tagged "MThd" where a track chunk's header is expected, so the reader refuses
    // it before adding to any list.
    const ChunkResult r = ReadChunk(QByteArray("MThd") + Hex("00 00 00 00"));
    EXPECT_EQ(r.result, -1);
    EXPECT_FALSE(r.open);
    EXPECT_EQ(r.tempos, QStringList{"earlier entry"});
}

TEST(ReadTrackChunk, ReadingStopsAtTheChunkEndAndTheNextChunkFollows) {
    // No end-of-track event: the reading ends with the chunk, not inside the next chunk's header.
    const QByteArray first = Track(Hex("00 FF 01 01 41 00 90 3C 64"));
    const QByteArray second = Track(Hex("00 FF 03 01 42 00 FF 2F 00"));
    SmfTestTools::MessageCapture capture;
    SmfInput in(first + second);
    QStringList tempos, texts;
    // The same lists and input serve both calls. The second call starts exactly at the second
    // chunk's header, which shows the first stopped at its chunk's length.
    EXPECT_EQ(SMF::ReadTrackChunk(in, tempos, texts), 0);
    EXPECT_EQ(texts, QStringList{"A"});
    EXPECT_EQ(SMF::ReadTrackChunk(in, tempos, texts), 0);
    EXPECT_EQ(SMF::TrackName, "B");
    EXPECT_TRUE(capture.messages.isEmpty());
    EXPECT_TRUE(in.AtFileEnd());
}

TEST(ReadTrackChunk, BytesAfterTheEndOfTrackAreSkippedWithTheChunk) {
    // The three bytes after the end-of-track are skipped along with the rest of the chunk. The
    // second chunk then reads its name even though it has no end-of-track of its own.
    const QByteArray first = Track(Hex("00 FF 2F 00 11 22 33"));
    SmfInput in(first + Track(Hex("00 FF 03 01 43")));
    QStringList tempos, texts;
    EXPECT_EQ(SMF::ReadTrackChunk(in, tempos, texts), 0);
    EXPECT_EQ(SMF::ReadTrackChunk(in, tempos, texts), 0);
    EXPECT_EQ(SMF::TrackName, "C");
}

// A named chunk whose lengths, or whose last event, run past the bytes actually present.
struct CutCase {
    const char* name;
    QByteArray bytes;
};

class CutChunkTest : public testing::TestWithParam<CutCase> {};

// Lengths that claim more than the chunk or the file holds end the reading at the end, without a
// message and without reading into what follows.
TEST_P(CutChunkTest, EndsAtTheEndOfWhatIsThere) {
    const ChunkResult r = ReadChunk(GetParam().bytes);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("; ").toStdString();
    // The position may reach the end of the data but never pass it.
    EXPECT_LE(r.position, GetParam().bytes.size());
}

// "8F FF FF 7F" claims 33,554,431 bytes of meta or escape data. "7F FF FF FF" claims a chunk far
// longer than the file. The delta "83" and the note "90 3C" are cut off part way.
INSTANTIATE_TEST_SUITE_P(
    Cut, CutChunkTest,
    testing::Values(CutCase{"SysExWithoutEnd", Track(Hex("00 F0 01 02 03"))},
                    CutCase{"MetaLongerThanChunk", Track(Hex("00 FF 01 8F FF FF 7F 41 42"))},
                    CutCase{"EscapeLongerThanChunk", Track(Hex("00 F7 8F FF FF 7F 41"))},
                    CutCase{"ChunkLongerThanFile", QByteArray("MTrk") + Hex("7F FF FF FF 00 FF 01 01 41")},
                    CutCase{"DeltaCutOff", Track(Hex("00 FF 01 01 41 83"))},
                    CutCase{"NoteCutOff", Track(Hex("00 90 3C"))}),
    [](const auto& info) { return std::string(info.param.name); });

// A tempo meta event declaring two data bytes, one short of a 24-bit tempo, ends the read with
// ErrSubscript rather than reading into the next event.
TEST(ReadTrackChunk, ATempoEventWithTooFewBytesIsASubscriptError) {
    SmfInput in(Track(Hex("00 FF 51 02 07 A1 00 FF 2F 00")));
    QStringList tempos, texts;
    try {
        SMF::ReadTrackChunk(in, tempos, texts);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrSubscript);
    }
}

}  // namespace
