// Renders the demo song once into FOLDER/demo.wav with its render cache in FOLDER/demo.cache, through the
// render batch or, with --direct, directly; the cache-cold-vs-warm script times it.
#include <QCoreApplication>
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
        std::fprintf(stderr, "usage: RenderDemo FOLDER [--direct]\n");
        return 2;
    }
    const QString folder = args[0];
    AppSettings& settings = GlobalSettings::App();
    settings.CacheEnable = true;
    settings.NonBatchMode = args.contains(QStringLiteral("--direct"));
    FakeWindowHost host;
    FakeRenderControls controls;
    ToolConsent consent;
    SongModel song(host);
    host.mode2 = LoadDemoSong(song, QStringLiteral(VOKO_DEMO_SONG));
    song.TempFolder = folder;
    song.ProjectPath = folder + QStringLiteral("/demo.vos");
    song.CacheDir = folder + QStringLiteral("/demo.cache");
    song.OutFile = folder + QStringLiteral("/demo.wav");
    RenderRun::Outcome outcome = RenderRun::Outcome::Failed;
    if (!TrapErrors([&] { outcome = RenderRun::RenderSong(song, host, controls, consent); })) return 1;
    return outcome == RenderRun::Outcome::Done ? 0 : 1;
}
