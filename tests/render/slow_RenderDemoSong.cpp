// The demo song rendered end to end with the real batch interpreter, joining tool and resampler on the
// demo voice bank: a valid WAV of the song's length whose notes start where the song puts them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

#include "../core/FakeWindowHost.h"
#include "../support/DemoSong.h"
#include "../support/OutsideTools.h"
#include "../support/TestFiles.h"
#include "Codepage.h"
#include "FakeRenderControls.h"
#include "NoteMan.h"
#include "RenderRun.h"
#include "ToolConsent.h"

namespace {

struct Wav {
    bool valid = false;
    double seconds = 0;
};

// A canonical 44100 Hz 16-bit mono WAV whose sizes agree with the file.
Wav ReadWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = file.readAll();
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt " || b.mid(36, 4) != "data")
        return {};
    const bool valid = u32(4) == quint32(b.size() - 8) && u16(20) == 1 && u16(22) == 1 && u32(24) == 44100 &&
                       u16(34) == 16 && u32(40) == quint32(b.size() - 44);
    return {valid, (b.size() - 44) / 2 / 44100.0};
}

// Onset times in seconds as aubio finds them.
std::vector<double> Onsets(const QString& path) {
    QProcess aubio;
    aubio.start("aubioonset", {"-i", path});
    aubio.waitForFinished(60000);
    std::vector<double> out;
    for (const QByteArray& line : aubio.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty()) out.push_back(line.toDouble());
    }
    return out;
}

class RenderDemoSongTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestFiles::EnsureApplication();
        GlobalSettings::ResetToStart();
        GlobalSettings::App().CacheEnable = true;
    }
    void TearDown() override { GlobalSettings::ResetToStart(); }

    // Renders a fresh copy of the demo song into name.wav, with the batch or directly.
    QString Render(const QString& name, bool direct) {
        SongModel song(host);
        EXPECT_EQ(RenderAs(song, name, direct), RenderRun::Outcome::Done) << name.toStdString();
        return song.OutFile;
    }

    // The same with the demo's notes repeated in order to notes notes (none: as they are), and with the
    // resampler given (none: the demo's own).
    RenderRun::Outcome RenderAs(SongModel& song, const QString& name, bool direct, qint32 notes = 0,
                                const QString& resampler = {}) {
        host.mode2 = LoadDemoSong(song, QStringLiteral(VOKO_FIXTURES "/../../demo/demo.vos"));
        for (qint32 i = song.NoteCount; i < notes; ++i) {
            const qint32 from = i % song.NoteCount;
            song.Notes << song.Notes[from];
            song.Lengs << song.Lengs[from];
            song.Words << song.Words[from];
            song.Datas << song.Datas[from];
        }
        song.NoteCount = std::max(song.NoteCount, notes);
        if (!resampler.isEmpty()) song.Tool2 = GlobalSettings::App().Tool2Path = resampler;
        song.TempFolder = dir.path();
        song.ProjectPath = dir.filePath(name + ".vos");
        song.OutFile = dir.filePath(name + ".wav");
        GlobalSettings::App().NonBatchMode = direct;
        return RenderRun::RenderSong(song, host, controls, consent);
    }

    QTemporaryDir dir;
    FakeWindowHost host;
    FakeRenderControls controls;
    ToolConsent consent;
};

TEST_F(RenderDemoSongTest, TheSongHasItsLengthAndItsNotesStartOnTime) {
    SongModel song(host);
    LoadDemoSong(song, QStringLiteral(VOKO_FIXTURES "/../../demo/demo.vos"));
    ASSERT_GE(song.NoteCount, 20);
    // Where each note begins: the first note's pre-utterance before it (less its overlap, which would
    // fall before the start), then the notes' lengths at their tempos (1920 ticks a quarter note).
    float firstPre = 0, firstOvl = 0;
    OtoSettings::GetNotePreOverlap(song.Datas[0], song.Notes[0], song.Words[0], firstPre, firstOvl);
    std::vector<double> starts{(firstPre - firstOvl) / 1000.0};
    for (qint32 i = 0; i < song.NoteCount; ++i)
        starts.push_back(starts.back() + song.Lengs[i] * 0.03125 / song.GetTempo(i));
    const double length = starts.back();

    const QString batch = Render("batch", false);
    const Wav wav = ReadWav(batch);
    EXPECT_TRUE(wav.valid);
    EXPECT_NEAR(wav.seconds, length, 0.001 * song.NoteCount);
    const Wav direct = ReadWav(Render("direct", true));
    EXPECT_TRUE(direct.valid);
    EXPECT_NEAR(direct.seconds, wav.seconds, 0.001 * song.NoteCount);

    // A note after a rest starts from silence, so its onset is clear: the sample's own onset, which
    // the song places with the sample's offset at the pre-utterance before the note's start.
    ASSERT_TRUE(OutsideTools::Have("aubioonset"));
    const std::vector<double> onsets = Onsets(batch);
    int checked = 0;
    for (qint32 i = 1; i < song.NoteCount; ++i) {
        if (!NoteMan::IsRest(song.Words[i - 1]) || NoteMan::IsRest(song.Words[i])) continue;
        ++checked;
        QString sample = OtoSettings::ApplyPrefixMap(song.Notes[i], song.Words[i]);
        const QStringList entry = OtoSettings::FindOtoEntry(sample);
        float pre = 0, ovl = 0;
        OtoSettings::GetNotePreOverlap(song.Datas[i], song.Notes[i], song.Words[i], pre, ovl);
        ASSERT_LE((pre - ovl) / 1000.0, (starts[i] - starts[i - 1]) / 2)
            << "the rest leaves the pre-utterance whole";
        const std::vector<double> own = Onsets(song.VoiceDir + "/" + sample + ".wav");
        ASSERT_FALSE(own.empty()) << sample.toStdString();
        const double expected = starts[i] - pre / 1000.0 + own.front() - entry[2].toDouble() / 1000.0;
        double nearest = 1e9;
        for (double t : onsets) nearest = std::min(nearest, std::abs(t - expected));
        EXPECT_LE(nearest, 0.015) << "note " << i << " (" << sample.toStdString() << ") at " << expected
                                  << " s";
    }
    EXPECT_GE(checked, 3);
}

// The demo bank's rest is digital silence, so a rest renders as silence and not as noise.
TEST_F(RenderDemoSongTest, TheRestSampleIsDigitalSilence) {
    QFile file(QStringLiteral(VOKO_BIN "/oto/R.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 44 + 44100);
    EXPECT_EQ(bytes.mid(44).count('\0'), bytes.size() - 44);
}

// A cached note cut short (empty, a header only, half its data) is rendered again: its span in the song
// is as loud as before.
TEST_F(RenderDemoSongTest, ACachedNoteCutShortIsRenderedAgain) {
    const auto loudness = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray b = file.readAll();
        double sum = 0;
        for (qsizetype i = 44; i + 1 < b.size(); i += 2)
            sum += std::abs(qFromLittleEndian<qint16>(b.constData() + i));
        return sum;
    };
    // The batch keeps its cache beside the project, the direct renderer in the song's own cache folder.
    for (const bool direct : {false, true}) {
        const QString output = Render("song", direct);
        const QString cache =
            dir.filePath(direct ? QStringLiteral("demo.cache") : QStringLiteral("song.cache"));
        const QStringList notes = QDir(cache).entryList({QStringLiteral("3_*.wav")});
        ASSERT_EQ(notes.size(), 1) << direct;
        const QString note = cache + u'/' + notes[0];
        QFile whole(note);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        whole.close();
        const double before = loudness(output);
        for (const qsizetype cut : {qsizetype(0), qsizetype(44), 44 + (bytes.size() - 44) / 2}) {
            QFile damaged(note);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(bytes.left(cut));
            damaged.close();
            Render("song", direct);
            EXPECT_EQ(QFileInfo(note).size(), bytes.size()) << cut << " " << direct;
            EXPECT_NEAR(loudness(output), before, before * 0.001) << cut << " " << direct;
        }
    }
}

// Notes made ahead, many at once, join into the very file that a render without the cache makes one
// note after another.
TEST_F(RenderDemoSongTest, NotesMadeAheadJoinIntoTheFileOfASequentialRender) {
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const bool direct : {false, true}) {
        GlobalSettings::App().CacheEnable = false;
        const QByteArray sequential = bytes(Render("sequential", direct));
        ASSERT_GT(sequential.size(), 44 + 44100) << direct;
        GlobalSettings::App().CacheEnable = true;
        QDir(dir.filePath("ahead.cache")).removeRecursively();
        QDir(dir.filePath("demo.cache")).removeRecursively();
        const QByteArray ahead = bytes(Render("ahead", direct));
        EXPECT_EQ(ahead.size(), sequential.size()) << direct;
        EXPECT_TRUE(ahead == sequential) << direct;
    }
}

// The demo bank copied into folder with そ sung from ソ.wav, whose CP932 bytes 83 5C end in a "\" byte;
// with cp932Names every name is written in the CP932 bytes of its text, as an archive made on Windows
// unpacks when its names are not converted.
void CopyDemoBank(const QString& folder, bool cp932Names) {
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDir demo(QStringLiteral(VOKO_BIN "/oto"));
    const QStringList names = demo.entryList(QDir::Files);
    ASSERT_TRUE(names.contains(QString::fromUtf8("そ.wav")));
    for (const QString& name : names) {
        QByteArray bytes = TestFiles::Read(demo.filePath(name));
        const QString target = name.startsWith(u'そ') ? QString::fromUtf8("ソ") + name.mid(1) : name;
        if (name == u"oto.ini") {
            const QByteArray before = Codepage::ToAnsi(QString::fromUtf8("\r\nそ.wav=,"));
            ASSERT_TRUE(bytes.contains(before));
            bytes.replace(before, Codepage::ToAnsi(QString::fromUtf8("\r\nソ.wav=そ,")));
        }
        const QByteArray path =
            QFile::encodeName(folder) + '/' + (cp932Names ? Codepage::ToAnsi(target) : target.toUtf8());
        ASSERT_TRUE(TestFiles::WriteNamedInBytes(path, bytes)) << path.constData();
    }
}

// A song sung with a bank named in CP932 bytes renders, batch and direct, with the cache and without,
// into the very file the same bank gives with ordinary names; so it does from a bank in the UTF-8
// folder "あ" (E3 81 82, whose 82 CP932 would pair with the "\" after it).
TEST_F(RenderDemoSongTest, ABankNamedInCp932BytesSingsAsWithOrdinaryNames) {
    const QString plain = dir.filePath("plain"), cp932 = dir.filePath("cp932");
    const QString inUtf8 = dir.filePath(QString::fromUtf8("あ"));
    const TestFiles::RemovedAtEnd removedCp932(cp932), removedInUtf8(inUtf8);
    CopyDemoBank(plain, false);
    CopyDemoBank(cp932, true);
    CopyDemoBank(inUtf8, true);
    const auto render = [&](const QString& bank, const QString& name, bool direct, bool cache) {
        SongModel song(host);
        host.mode2 = LoadDemoSong(song, QStringLiteral(VOKO_FIXTURES "/../../demo/demo.vos"));
        ASSERT_TRUE(song.Words.contains(QString::fromUtf8("そ")));
        song.VoiceDir = bank;
        OtoSettings::LoadOtoIni(bank);
        song.TempFolder = dir.path();
        song.ProjectPath = dir.filePath(name + ".vos");
        song.OutFile = dir.filePath(name + ".wav");
        song.CacheDir = dir.filePath(name + ".cache");
        GlobalSettings::App().NonBatchMode = direct;
        GlobalSettings::App().CacheEnable = cache;
        EXPECT_EQ(RenderRun::RenderSong(song, host, controls, consent), RenderRun::Outcome::Done)
            << name.toStdString();
    };
    for (const bool direct : {false, true}) {
        for (const bool cache : {true, false}) {
            const QString mode =
                QStringLiteral("%1-%2").arg(direct ? "direct" : "batch", cache ? "cache" : "nocache");
            SCOPED_TRACE(mode.toStdString());
            render(plain, "plain-" + mode, direct, cache);
            render(cp932, "cp932-" + mode, direct, cache);
            render(inUtf8, "utf8-" + mode, direct, cache);
            const QByteArray expected = TestFiles::Read(dir.filePath("plain-" + mode + ".wav"));
            ASSERT_GT(expected.size(), 44 + 44100);
            EXPECT_TRUE(TestFiles::Read(dir.filePath("cp932-" + mode + ".wav")) == expected);
            EXPECT_TRUE(TestFiles::Read(dir.filePath("utf8-" + mode + ".wav")) == expected);
        }
    }
}

// A 200-note render whose resampler fails is reported as failed, with the cache on: when every run
// fails, and when one run of all those made ahead fails after writing its note (here the rest note's
// sample stands for every note).
TEST_F(RenderDemoSongTest, ALongSongWithAFailingResamplerFails) {
    const QString fails = TestFiles::Script(dir.filePath("fails"), "exit 1");
    const QString failsOnce = TestFiles::Script(
        dir.filePath("fails once"), "out=$(printf '%s' \"$2\" | tr '\\\\' /)\ncp \"" + QByteArray(VOKO_BIN) +
                                        "/oto/R.wav\" \"$out\"\ncase \"$2\" in *150_*) exit 1;; esac");
    const struct {
        QString resampler;
        bool direct;
    } cases[] = {{fails, false}, {fails, true}, {failsOnce, false}, {failsOnce, true}};
    for (const auto& c : cases) {
        QDir(dir.filePath("long.cache")).removeRecursively();
        QDir(dir.filePath("demo.cache")).removeRecursively();
        SongModel song(host);
        EXPECT_EQ(RenderAs(song, "long", c.direct, 200, c.resampler), RenderRun::Outcome::Failed)
            << c.resampler.toStdString() << " " << c.direct;
    }
}

}  // namespace
