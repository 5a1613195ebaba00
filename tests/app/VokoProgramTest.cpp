// The voko program starts under a virtual X display and its main window shows on the screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

TEST(VokoProgramTest, StartsUnderXvfbAndTheScreenShowsItsWindow) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A program folder of its own, so the settings the editor writes at shut-down stay in it.
    const QString program = dir.filePath(QStringLiteral("voko"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VOKO_BIN "/voko"), program));
    for (const char* sub : {"temp", "run", "cache"}) QDir().mkpath(dir.filePath(QString::fromLatin1(sub)));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString shot = dir.filePath(QStringLiteral("shot.png"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("TEMP"), dir.filePath(QStringLiteral("temp")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("VOKO_GRAB_PNG"), shot);
    QProcess voko;
    voko.setProcessEnvironment(env);
    voko.setProcessChannelMode(QProcess::MergedChannels);
    voko.start(
        xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"), program});
    ASSERT_TRUE(voko.waitForFinished(60000)) << voko.readAll().toStdString();
    EXPECT_EQ(voko.exitCode(), 0) << voko.readAll().toStdString();

    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(screen.size(), QSize(1024, 768));
    // The piano roll's rows of black keys are drawn in their light grey across the window.
    int rollGrey = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixel(x, y) == qRgb(224, 224, 224)) ++rollGrey;
        }
    }
    EXPECT_GT(rollGrey, 10000);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("temp/voko1"))).exists()) << "closed cleanly";
}

}  // namespace
