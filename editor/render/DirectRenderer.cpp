// The render without a batch file: the editor starts the resampler and the joining tool itself.
#include "DirectRenderer.h"

#include <QDir>
#include <utility>
#include <vector>

#include "AppPaths.h"
#include "ArgumentLimit.h"
#include "Conventions.h"
#include "FileNames.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "MissingSamples.h"
#include "Module1.h"
#include "OtoSettings.h"
#include "PreRender.h"
#include "ProjectPaths.h"
#include "RenderBatch.h"
#include "RenderCache.h"
#include "RenderRun.h"
#include "RenderValues.h"
#include "RuntimeError.h"
#include "SongModel.h"
#include "TermSignal.h"
#include "ToolConsent.h"
#include "ToolTemporaries.h"
#include "WindowHost.h"

namespace DirectRenderer {

namespace {

// Whole milliseconds first (halves to even), then the batch's form: 123.6 gives 124.0.
QString WholeMs(double ms) {
    return Conventions::Format(Conventions::RoundHalfEven(ms), QStringLiteral("0.0###"));
}

QString SpliceLength(const NoteRenderValues& v) {
    if (!GlobalSettings::App().OldTime) return v.spliceLength;
    const double pre = v.isRest ? 0 : v.pre;
    return Conventions::Format(Conventions::CSng(pre + v.ms - v.nextPre + v.nextOvl),
                               QStringLiteral("0.000###"));
}

QStringList Words(const QString& text) { return text.split(u' ', Qt::SkipEmptyParts); }

// A value holding a NUL would reach a program cut at it, naming another file or saying another thing: the
// first such value, named as the batch names it, or empty.
QString NulRefusal(const QList<std::pair<QString, QString>>& values) {
    for (const auto& [what, value] : values) {
        if (value.contains(QChar(u'\0')))
            return what + u'「' + FileNames::Visible(value) +
                   QStringLiteral("」にNULが含まれているため、ツールに渡せません。");
    }
    return {};
}

// The program a tool path names, found as the batch interpreter would find it from folder.
QString Program(const QString& tool, const QString& folder) {
    const QString program = ToolConsent::Resolve(tool, folder);
    if (program.isEmpty())
        throw RuntimeError(ErrFileNotFound, RuntimeError::StandardText(ErrFileNotFound) + ": " + tool);
    return program;
}

}  // namespace

bool RenderDirect(SongModel& song, WindowHost& host, const QString& projectName, const QString& batchPath,
                  qint32 first, qint32 last, QString& outFile, bool* refused) {
    Q_UNUSED(projectName);
    if (refused) *refused = false;
    if (first == -1 && last == -1) return true;
    const AppSettings& app = GlobalSettings::App();
    OtoSettings::LoadPrefixMap(song.VoiceDir);
    RenderRunState state = RenderValues::StartRenderRun(song, first);

    const auto [folder, base, cache] = RenderBatch::NamesOf(song, batchPath, outFile);
    // The programs get the names as the batch would give them and run in its folder; the editor
    // looks at the files from there too.
    const QString& output = outFile;
    const QString outputFile = RenderRun::InFolder(folder, output);
    const QString cacheFolder = RenderRun::InFolder(folder, cache);
    const QString tool1 = Program(song.Tool1, folder);
    const QString tool2 = Program(song.Tool2, folder);
    const QString bank = song.VoiceDir + u'\\';
    const QString temp = QStringLiteral("temp$$$.wav");

    const auto render = [&](const NoteRenderValues& v) {
        return cache + u'\\' + (app.CacheEnable ? v.cacheName : temp);
    };
    // A bank's file named in CP932 bytes on disk reaches the programs by those bytes.
    const auto resample = [&](const NoteRenderValues& v) {
        return QStringList{FileNames::ForProgram(bank + v.sample + v.extension),
                           render(v),
                           v.noteName,
                           QStringLiteral("100"),
                           v.flags,
                           WholeMs(v.offset),
                           Conventions::FloatText(v.requiredLength),
                           WholeMs(v.consonant),
                           WholeMs(v.cutoff)} +
               Words(v.params);
    };

    const QStringList records = song.Datas;
    std::vector<NoteRenderValues> notes;
    try {
        for (qint32 i = first; i <= last; ++i)
            notes.push_back(RenderValues::ComputeNoteRenderValues(song, host, state, i));
    } catch (...) {
        // A note that cannot be computed (a tempo of 0) ends the render before anything runs: the notes
        // computed before it get back what computing them dropped.
        song.Datas = records;
        throw;
    }
    QList<ResamplerCall> calls;
    QList<qint32> unsampled;
    using ProjectPaths::Shown;
    namespace Named = RenderBatch::Named;
    QList<std::pair<QString, QString>> values{{Named::VoiceFolder, Shown(song.VoiceDir)},
                                              {Named::Output, Shown(output)},
                                              {Named::CacheFolder, Shown(cache)}};
    for (const NoteRenderValues& v : notes) {
        if (v.isRest) continue;
        calls.append({v.index, cacheFolder + u'\\' + v.cacheName, resample(v)});
        if (!v.sampleFound) unsampled << v.index;
        const QString note = RenderBatch::NoteNamed(v.index, song.Words.value(v.index));
        values.append({{note + Named::Sample, Shown(v.sample + v.extension)},
                       {note + Named::Flags, v.flags},
                       {note + Named::Envelope, v.envelope},
                       {note + Named::Params, v.params}});
    }
    // A value the programs cannot get whole, a note without a sample to sing, or one the system would not
    // start the resampler for, refuses the render before anything is touched, the song included.
    QString refusal = NulRefusal(values);
    if (refusal.isEmpty()) refusal = MissingSamples::Refusal(unsampled, song.Words);
    if (refusal.isEmpty()) refusal = ArgumentLimit::Refusal(tool2, calls, song.Words);
    if (!refusal.isEmpty()) {
        song.Datas = records;
        host.MsgBox(RenderRun::CannotRender(refusal), MsgBoxStyle::Exclamation, {});
        if (refused) *refused = true;
        return false;
    }

    RenderBatch::DeleteOldHelpers(folder, base);
    if (!RenderRun::DeleteOldOutput(outputFile)) return false;
    Fs::MakeDir(cacheFolder);
    // What tools killed in an earlier render left half written beside the notes and the output.
    ToolTemporaries::DropStale(cacheFolder, QStringLiteral("*.wav"));
    ToolTemporaries::DropStale(Fs::FolderOf(outputFile), Fs::FileName(outputFile));

    bool ok = true;
    bool ending = false;
    const auto run = [&](const QStringList& argv) {
        const bool ran = Module1::ShellAndWait(argv, folder) == 0;
        ok = ran && ok;
        return ran;
    };

    if (app.CacheEnable) {
        // The notes not cached are made first, many at once, with the arguments given below.
        PreRender ahead(tool2, folder, calls, false);
        ahead.Start();
        ahead.Wait();
    }
    for (const NoteRenderValues& v : notes) {
        // The editor is asked to end: the render stops here and fails, leaving nothing behind.
        ending = TermSignal::Pending();
        if (ending) break;
        if (v.isRest) {
            run({tool1, output, FileNames::ForProgram(bank + QStringLiteral("R.wav")), QStringLiteral("0"),
                 SpliceLength(v), QStringLiteral("0"), QStringLiteral("0")});
            continue;
        }
        const QString cached = cacheFolder + u'\\' + v.cacheName;
        const bool failed = (!app.CacheEnable || !RenderCache::IsWholeRender(cached)) &&
                            !run(QStringList{tool2} + resample(v));
        run(QStringList{tool1, output, render(v), Conventions::FloatText(v.stp), SpliceLength(v)} +
            Words(v.envelope));
        // A note its resampler failed on is never kept: the next render would join it as cached.
        if (failed && app.CacheEnable) Fs::Remove(cached);
    }
    if (!app.CacheEnable) Fs::Remove(cacheFolder + u'\\' + temp);
    if (ending) {
        RenderRun::DeleteOldOutput(outputFile);
        return false;
    }

    const QString header = output + QStringLiteral(".whd"), data = output + QStringLiteral(".dat");
    if (Fs::IsFile(outputFile + QStringLiteral(".whd"))) {
        if (Fs::IsFile(outputFile + QStringLiteral(".dat"))) {
            const QString shell = QDir(AppPaths::ProgramFolder()).filePath(QStringLiteral("cmdshell"));
            run({shell, QStringLiteral("/C"), QStringLiteral("copy"), QStringLiteral("/Y"),
                 QStringLiteral("/B"), header, QStringLiteral("+"), QStringLiteral("/B"), data, output});
            Fs::Remove(outputFile + QStringLiteral(".dat"));
        }
        Fs::Remove(outputFile + QStringLiteral(".whd"));
    }
    // A failed render leaves no output: what was joined from the rest would pass for the song.
    if (!ok) RenderRun::DeleteOldOutput(outputFile);
    return ok;
}

}  // namespace DirectRenderer
