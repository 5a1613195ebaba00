// Writes render batches as saving a project writes them, into a folder, as seeds for the batch fuzz
// target; their voice bank goes into a second folder. Usage: batch_seeds FOLDER BANK
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "../../tests/core/FakeWindowHost.h"
#include "../../tests/support/DemoSong.h"
#include "Codepage.h"
#include "ErrorTrap.h"
#include "GlobalSettings.h"
#include "OtoSettings.h"
#include "RenderBatch.h"
#include "SongModel.h"

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Note {
    const char16_t* lyric;
    qint32 note;
    qint32 ticks;
    const char16_t* record;
};

void SetNotes(SongModel& song, std::initializer_list<Note> notes) {
    song.ClearSong();
    for (const Note& n : notes) {
        const qint32 i = song.NoteCount++;
        song.Lengs.resize(i + 1);
        song.Notes.resize(i + 1);
        song.Datas.resize(i + 1);
        song.Lengs[i] = n.ticks;
        song.Notes[i] = n.note;
        song.Words << QString::fromUtf16(n.lyric);
        song.Datas[i] = QString::fromUtf16(n.record);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: batch_seeds FOLDER BANK\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString bank = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    QDir().mkpath(bank + QStringLiteral("/sub"));
    bool ok = WriteFile(
        bank + QStringLiteral("/oto.ini"),
        Codepage::ToAnsi(QStringLiteral("a.wav=あ,0,100,0,60,20\r\nsub\\ka.wav=か,12.5,80,20,50,10\r\n"
                                        "sa ku.wav=さく,0,50,0,30,5\r\n")));
    ok = ok &&
         WriteFile(bank + QStringLiteral("/prefix.map"), Codepage::ToAnsi(QStringLiteral("C5\t\t強\r\n")));
    for (const char* sample : {"/a.wav", "/sub/ka.wav", "/sa ku.wav", "/R.wav"})
        ok = ok && WriteFile(bank + QString::fromLatin1(sample), {});
    if (!ok) return 1;

    ErrorTrap::SetMessageSink([](const QString& text, const QString&) {
        std::fprintf(stderr, "batch_seeds: %s\n", qPrintable(text));
    });
    FakeWindowHost host;
    SongModel song(host);
    AppSettings& settings = GlobalSettings::App();
    int k = 0;
    const auto save = [&](const QString& name) {
        song.VoiceDir = bank;
        OtoSettings::LoadOtoIni(bank);
        OtoSettings::LoadPrefixMap(bank);
        const QString base = folder + u'/' + name + QString::number(k++);
        QString path = base + QStringLiteral(".bat");
        if (!TrapErrors([&] { RenderBatch::WriteProjectBatch(song, host, path); })) return false;
        // The fuzz target's first byte picks a song of one note to append to; the helper is no project.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QByteArray batch = file.readAll();
        file.close();
        return WriteFile(path, '\x02' + batch) && QFile::remove(base + QStringLiteral("_helper.bat"));
    };
    // Every value a note can carry into the batch, in both length forms.
    for (const bool oldTime : {false, true}) {
        settings.OldTime = oldTime;
        SetNotes(
            song,
            {{u"あ", 36, 1920, u"50:0\t100\t100\t0Q120 5 10\tBRE\tenv=10 20 30 0 100 90 0"},
             {u"か", 38, 960, u"40:12\t80\t50\t\t\ttempo=130.00\\nenv=0 10 30 0 100 100 0\\nstp=20"},
             {u"さく", 48, 960, u"30:0\t100\t100\t3Q130 1 2 2 2 2 -2048 2047\t\t"},
             {u"R", 36, 480, u""},
             {u"か", 36, 1440, u"45:0\t100\t100\t\tBRE\ttempo=120.00\\nenv=0 5 35 0 100 100 0 % 10 10 50"},
             {u"?a", 40, 1920, u"60:20\t100\t100\t\t\t"}});
        song.ProjectName = QStringLiteral("私の歌");
        song.Flags = QStringLiteral("Ne");
        song.Tool1 = QStringLiteral("splicer");
        song.Tool2 = QStringLiteral("resampler");
        song.OutFile = QStringLiteral("take%.wav");
        ok = save(QStringLiteral("values")) && ok;
    }
    settings.OldTime = false;
    // A long pitch list of few values, written as runs.
    SetNotes(song, {{u"あ", 60, 7680,
                     u"\t100\t0\t0Q120 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 "
                     u"5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 -5 "
                     u"-5 -5 0 0 0\t\t"}});
    ok = save(QStringLiteral("runs")) && ok;
    // The demo song, whose Mode2 curves are rendered into encoded pitch lists.
    host.mode2 = LoadDemoSong(song, QStringLiteral(VOKO_DEMO_SONG));
    ok = save(QStringLiteral("demo")) && ok;
    return ok ? 0 : 1;
}
