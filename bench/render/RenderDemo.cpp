// Renders a song (the demo song unless --song PATH) once into FOLDER/<name>.wav with its render cache in
// FOLDER/<name>.cache, through the render batch or, with --direct, directly; cold-vs-warm-cache times it.
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "../../tests/core/FakeWindowHost.h"
#include "../../tests/render/FakeRenderControls.h"
#include "../../tests/support/DemoSong.h"
#include "ErrorTrap.h"
#include "RenderRun.h"
#include "ToolConsent.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: RenderDemo FOLDER [--direct] [--song PATH]\n");
        return 2;
    }
    const QString folder = args[0];
    const qsizetype songAt = args.indexOf(QStringLiteral("--song"));
    // --song counts only after FOLDER: if FOLDER itself is "--song" its index is 0 and it is
    // ignored, and a trailing --song with no path falls back to the demo song.
    const QString songPath = songAt > 0 && songAt + 1 < args.size() ? args[songAt + 1] : QStringLiteral(VOKO_DEMO_SONG);
    // completeBaseName keeps inner dots: "songs/a.b.vos" gives "a.b", so the outputs become
    // a.b.wav and a.b.cache.
    const QString name = QFileInfo(songPath).completeBaseName();
    AppSettings& settings = GlobalSettings::App();
    // These settings are set for this process, whatever was stored: the cache on, direct rendering
    // only with --direct.
    settings.CacheEnable = true;
    settings.NonBatchMode = args.contains(QStringLiteral("--direct"));
    FakeWindowHost host;
    FakeRenderControls controls;
    ToolConsent consent;
    SongModel song(host);
    // The loader's result sets the host's Mode2 flag.
    host.mode2 = LoadDemoSong(song, songPath);
    song.TempFolder = folder;
    song.ProjectPath = folder + u'/' + name + QStringLiteral(".vos");
    song.CacheDir = folder + u'/' + name + QStringLiteral(".cache");
    song.OutFile = folder + u'/' + name + QStringLiteral(".wav");
    RenderRun::Outcome outcome = RenderRun::Outcome::Failed;
    // A trapped error exits with 1; otherwise the exit code is 0 only for
    // RenderRun::Outcome::Done.
    if (!TrapErrors([&] { outcome = RenderRun::RenderSong(song, host, controls, consent); })) return 1;
    return outcome == RenderRun::Outcome::Done ? 0 : 1;
}
