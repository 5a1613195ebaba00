// The voko program ended by a signal, as at logout, shutdown or kill: it runs its shut-down without
// questions. A real editor under a virtual X display, driven with xdotool: an offscreen one can be
// neither edited nor looked at from outside.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

namespace {

// A song of three notes, as a song script names them.
const QByteArray kSong =
    "[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\nProjectName=sigsong\r\nVoiceDir=\r\nOutFile=out.wav\r\n"
    "CacheDir=\r\nTool1=splicer\r\nTool2=resampler\r\nMode2=False\r\n"
    "[#0000]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\n[#0001]\r\nLength=480\r\nLyric=i\r\nNoteNum=62\r\n"
    "[#0002]\r\nLength=960\r\nLyric=u\r\nNoteNum=64\r\n[#TRACKEND]\r\n";

// The question a start asks when it finds a recovery file is the only box titled with the program's name.
const QString kQuestionBox = QStringLiteral("^VOKO - ");
const QString kSongWindow = QStringLiteral("^sigsong \\(song\\.vos\\) - ");
const QString kModifiedMark = QStringLiteral(" \\(\\*\\)$");

// A start or a shut-down of the editor on a loaded machine may take many times its usual second or two.
constexpr int kGenerousMs = 90000;

bool Until(const std::function<bool()>& done, int ms = kGenerousMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

class VokoSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(dir.isValid());
        // A program folder of its own, so the settings the editor writes stay in it.
        program = dir.filePath(QStringLiteral("prog"));
        QDir().mkpath(program);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VOKO_BIN "/voko"), program + "/voko"));
        for (const char* sub : {"temp", "run", "cache", "home"}) QDir().mkpath(dir.filePath(sub));
        QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        song = dir.filePath(QStringLiteral("song.vos"));
        QFile file(song);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kSong) == kSong.size());
        file.close();

        // The server picks a free display and says which. It never resets: by default it does so each
        // time its last client leaves (an editor ended, an xdotool done), and an editor started meanwhile
        // could not connect and ended at once.
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(Until([&] {
            server.waitForReadyRead(100);
            display += QString::fromLatin1(server.readAllStandardOutput());
            return display.endsWith('\n') || server.state() == QProcess::NotRunning;
        }));
        display = u':' + display.trimmed();
        ASSERT_NE(display, ":") << server.readAllStandardError().toStdString();

        env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VOKO_GRAB_PNG"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("TEMP"), dir.filePath("temp"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath("run"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath("cache"));
        env.insert(QStringLiteral("HOME"), dir.filePath("home"));
    }
    void TearDown() override {
        if (voko) {
            voko->kill();
            voko->waitForFinished();
        }
        server.terminate();
        server.waitForFinished();
    }

    void StartVoko(const QStringList& args = {}) {
        voko = std::make_unique<QProcess>();
        voko->setProcessEnvironment(env);
        voko->setProcessChannelMode(QProcess::MergedChannels);
        // A test run in the background has SIGINT ignored, and an ignored signal stays ignored in the
        // editor by design: the editor starts as from a terminal.
        voko->setChildProcessModifier([] {
            for (const int s : {SIGTERM, SIGHUP, SIGINT}) signal(s, SIG_DFL);
        });
        voko->start(program + "/voko", args);
        ASSERT_TRUE(voko->waitForStarted());
    }
    // Sends the signal and waits for the editor's end: a clean exit, without a question that would keep
    // it running.
    void EndVoko(int signal) {
        ASSERT_EQ(kill(pid_t(voko->processId()), signal), 0);
        ASSERT_TRUE(voko->waitForFinished(kGenerousMs)) << "still running";
        const QByteArray said = voko->readAll();
        EXPECT_EQ(voko->exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(voko->exitCode(), 0) << said.toStdString();
        voko.reset();
    }
    QStringList Xdotool(const QStringList& args) {
        QProcess x;
        x.setProcessEnvironment(env);
        x.start(xdotool, args);
        x.waitForFinished(kGenerousMs);
        return QString::fromUtf8(x.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The id of a shown window whose title matches title, once there is one; empty when the editor
    // ended first.
    QString Window(const QString& title) {
        QString id;
        bool ended = false;
        Until([&] {
            id = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          title})
                     .value(0);
            ended = id.isEmpty() && voko && voko->waitForFinished(0);
            return !id.isEmpty() || ended;
        });
        if (ended) ADD_FAILURE() << "the editor ended: " << voko->readAll().toStdString();
        return id;
    }
    // Gives the window the keyboard and types keys into it.
    void Keys(const QString& window, const QString& keys) {
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        Xdotool({QStringLiteral("key"), keys});
    }
    void Place(const QString& window, int x, int y, int width, int height) {
        Xdotool({QStringLiteral("windowmove"), window, QString::number(x), QString::number(y)});
        Xdotool({QStringLiteral("windowsize"), window, QString::number(width), QString::number(height)});
    }
    QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A song script's notes: their lengths, lyrics and note numbers.
    static QList<QByteArray> Notes(const QByteArray& script) {
        QList<QByteArray> notes;
        for (const QByteArray& line : script.split('\n')) {
            if (line.startsWith("Length=") || line.startsWith("Lyric=") || line.startsWith("NoteNum="))
                notes << line.trimmed();
        }
        return notes;
    }
    QString WorkFolder() { return dir.filePath("temp/voko1"); }
    QString RecoveryFile() { return WorkFolder() + "/temp$$$.vos"; }

    QTemporaryDir dir;
    QString program;
    QString song;
    QString xdotool;
    QString display;
    QProcess server;
    QProcessEnvironment env;
    std::unique_ptr<QProcess> voko;
};

TEST_F(VokoSignalTest, AChangedSongIsKeptAndTheNextStartOffersIt) {
    StartVoko({song});
    QString window = Window(kSongWindow);
    ASSERT_FALSE(window.isEmpty()) << "the editor did not come up";
    Place(window, 40, 30, 700, 500);
    Keys(window, QStringLiteral("ctrl+r"));  // a rest inserted at the caret
    ASSERT_FALSE(Window(kSongWindow + ".*" + kModifiedMark).isEmpty()) << "the song was not changed";
    EndVoko(SIGTERM);
    EXPECT_TRUE(Read(program + "/setting.ini").contains("MainWindow=40,30,700,500\r\n"));
    const QByteArray kept = Read(RecoveryFile());
    EXPECT_EQ(Notes(kept).mid(0, 3), (QList<QByteArray>{"Length=480", "Lyric=R", "NoteNum=60"}))
        << "the changed song: a rest first";
    EXPECT_EQ(Notes(kept).size(), 12);

    // The next start asks; Yes brings the song back, unsaved.
    StartVoko();
    const QString question = Window(kQuestionBox);
    ASSERT_FALSE(question.isEmpty()) << "no recovery question";
    Keys(question, QStringLiteral("Return"));
    EXPECT_FALSE(Window(QStringLiteral("^sigsong - .*") + kModifiedMark).isEmpty()) << "not recovered";
    EndVoko(SIGTERM);
    const QByteArray again = Read(RecoveryFile());
    EXPECT_EQ(Notes(again), Notes(kept)) << "still changed: kept again";

    // A signal while the question is on screen keeps the file for the start after.
    StartVoko();
    ASSERT_FALSE(Window(kQuestionBox).isEmpty());
    EndVoko(SIGTERM);
    EXPECT_EQ(Read(RecoveryFile()), again);
}

TEST_F(VokoSignalTest, AnUnchangedSongLeavesNoWorkFolderAndTheSettingsWritten) {
    int run = 0;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        StartVoko({song});
        const QString window = Window(kSongWindow);
        ASSERT_FALSE(window.isEmpty());
        const int width = 600 + 10 * ++run;
        Place(window, 20, 10, width, 450);
        // A change undone: the song is as it was opened.
        Keys(window, QStringLiteral("ctrl+r"));
        ASSERT_FALSE(Window(kSongWindow + ".*" + kModifiedMark).isEmpty());
        Keys(window, QStringLiteral("ctrl+z"));
        ASSERT_FALSE(Window(kSongWindow + "[^*]*$").isEmpty());
        EndVoko(signal);
        EXPECT_TRUE(Read(program + "/setting.ini")
                        .contains(QStringLiteral("MainWindow=20,10,%1,450\r\n").arg(width).toLatin1()));
        EXPECT_FALSE(QFileInfo::exists(WorkFolder()));
    }
}

}  // namespace
