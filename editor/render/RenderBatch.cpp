// The render batch and its helper batch: the song written as the lines the batch interpreter runs.
#include "RenderBatch.h"

#include <QRegularExpression>
#include <QStringList>
#include <utility>

#include "BatchText.h"
#include "Codepage.h"
#include "Conventions.h"
#include "FileNames.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "OtoSettings.h"
#include "ProjectPaths.h"
#include "RenderRun.h"
#include "RenderValues.h"
#include "RuntimeError.h"
#include "SongModel.h"
#include "TextFile.h"
#include "WindowHost.h"

namespace RenderBatch {
namespace {

using Conventions::FloatText;

// A value the batch cannot hold, with the message that names it.
struct Unwritable {
    QString message;
};

// A value that would end a batch line or close the quotes around it (or, with a NUL, name another file),
// named as shown; every NUL of the message, the note's lyric's too, shown as "<NUL>".
[[noreturn]] void RefuseBreaking(const QString& what, const QString& shown) {
    throw Unwritable{FileNames::Visible(what + u'「' + shown +
                                        QStringLiteral("」に改行、NUL、\" のいずれかが含まれているため、"
                                                       "バッチファイルを書けません。"))};
}

// A value inside a batch line must not end the line or close the quotes around it, and its "%" signs
// are doubled so that the batch interpreter passes them on as written instead of expanding them. The
// interpreter reads the file as CP932: a character that has no form there would reach the tools as "?".
// A value no tool gets (mustFit false) is written as CP932 shows it. A refusal names the value as shown.
QString Checked(const QString& value, const QString& what, bool mustFit, const QString& shown) {
    for (QChar c : value) {
        if (c == u'\r' || c == u'\n' || c == u'\0' || c == u'"') RefuseBreaking(what, shown);
    }
    if (mustFit && !Codepage::FitsAnsi(value))
        throw Unwritable{what + u'「' + shown +
                         QStringLiteral("」にはバッチファイルに書けない文字があります。")};
    return BatchText::EscapePercent(value);
}

QString Safe(const QString& value, const QString& what, bool mustFit = true) {
    return Checked(value, what, mustFit, value);
}

// A path is named as the file system names it, with "/" only; the batch keeps it as given.
QString SafePath(const QString& path, const QString& what) {
    return Checked(path, what, true, ProjectPaths::Shown(path));
}

QString Quoted(const QString& value, const QString& what) { return u'"' + Safe(value, what) + u'"'; }

QString Offset(double ms) { return Conventions::Format(ms, QStringLiteral("0.0###")); }

// The lines of the render batch with the values last written by the change-only "@set" lines.
class BatchWriter {
public:
    BatchWriter(const SongModel& song, const RenderRunState& state, bool cache)
        : tempo_(song.Tempo), flags_(song.Flags), env_(state.startEnvelope), cache_(cache) {}

    void Header(const SongModel& song, const QString& projectName, Name name, const QString& output,
                const QString& helper, const QString& cacheFolder) {
        lines_ << QStringLiteral("@rem project=") +
                      Safe(projectName, QStringLiteral("プロジェクト名"), name == Name::Kept)
               << QStringLiteral("@set tempo=") + FloatText(song.Tempo)
               << QStringLiteral("@set samples=44100")
               << QStringLiteral("@set oto=") + SafePath(song.VoiceDir, Named::VoiceFolder)
               << QStringLiteral("@set tool=") +
                      SafePath(song.Tool1, QStringLiteral("ツール１（連結ツール）のパス"))
               << QStringLiteral("@set resamp=") +
                      SafePath(song.Tool2, QStringLiteral("ツール２（リサンプラー）のパス"))
               << QStringLiteral("@set output=") + SafePath(output, Named::Output)
               << QStringLiteral("@set helper=") + SafePath(helper, QStringLiteral("バッチファイル名"))
               << QStringLiteral("@set cachedir=") + SafePath(cacheFolder, Named::CacheFolder)
               << QStringLiteral("@set flag=") + Quoted(song.Flags, QStringLiteral("生成時オプション"))
               << QStringLiteral("@set env=") + Safe(env_, Named::Envelope) << QStringLiteral("@set stp=0")
               << QString() << QStringLiteral("@del \"%output%\"");
        if (cache_) lines_ << QStringLiteral("@mkdir \"%cachedir%\"");
        lines_ << QString();
    }

    // lyric: the note's own, which names it in a refusal.
    void Note(const NoteRenderValues& v, float tempo, const QString& lyric) {
        if (v.isRest) {
            Tempo(tempo);
            lines_ << QStringLiteral("\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 ") + v.spliceLength +
                          QStringLiteral(" 0 0");
            return;
        }
        const QString note = NoteNamed(v.index, lyric);
        lines_ << QStringLiteral("@set params=") + Safe(v.params, note + Named::Params);
        if (v.flags != flags_) {
            flags_ = v.flags;
            lines_ << QStringLiteral("@set flag=") + Quoted(v.flags, note + Named::Flags);
        }
        Tempo(tempo);
        if (v.ovl > 0 || v.envelope != env_) {
            env_ = v.envelope;
            lines_ << QStringLiteral("@set env=") + Safe(v.envelope, note + Named::Envelope);
        }
        if (v.stp != stp_) {
            stp_ = v.stp;
            lines_ << QStringLiteral("@set stp=") + FloatText(v.stp);
        }
        // The sample is named before its cached render, whose name is made from it.
        const QString sample = note + Named::Sample;
        const QString samplePath = SafePath(v.sample + v.extension, sample);
        if (cache_) lines_ << QStringLiteral("@set temp=\"%cachedir%\\") + Safe(v.cacheName, sample) + u'"';
        lines_ << QStringLiteral("call %helper% \"%oto%\\") + samplePath + u'"' + u' ' + v.noteName + u' ' +
                      v.spliceLength + u' ' + FloatText(v.pre) + u' ' + Offset(v.offset) + u' ' +
                      FloatText(v.requiredLength) + u' ' + Offset(v.consonant) + u' ' + Offset(v.cutoff) +
                      u' ' + QString::number(v.index);
    }

    void Footer() {
        lines_ << QString();
        if (!cache_) lines_ << QStringLiteral("@del temp$$$.wav") << QString();
        lines_ << QStringLiteral("@if not exist \"%output%.whd\" goto E")
               << QStringLiteral("@if not exist \"%output%.dat\" goto E")
               << QStringLiteral("copy /Y \"%output%.whd\" /B + \"%output%.dat\" /B \"%output%\"")
               << QStringLiteral("del \"%output%.whd\"") << QStringLiteral("del \"%output%.dat\"")
               << QStringLiteral(":E");
    }

    const QStringList& Lines() const { return lines_; }

private:
    void Tempo(float tempo) {
        if (tempo == tempo_) return;
        tempo_ = tempo;
        lines_ << QStringLiteral("@set tempo=") + FloatText(tempo);
    }

    QStringList lines_;
    float tempo_;
    QString flags_;
    QString env_;
    float stp_ = 0;
    bool cache_;
};

// The resampler's arguments as the helper batch's line gives them: the words of its "call" line and
// of the variables, split as the batch interpreter splits them (every value fits the batch's code page).
QStringList ResamplerArguments(const SongModel& song, const NoteRenderValues& v, const QString& cacheFolder) {
    // The batch interpreter hands a sample named in CP932 bytes on disk by those bytes, and so do we.
    QStringList arguments{FileNames::ForProgram(song.VoiceDir + u'\\' + v.sample + v.extension),
                          cacheFolder + u'\\' + v.cacheName,
                          v.noteName,
                          QStringLiteral("100"),
                          v.flags,
                          Offset(v.offset),
                          FloatText(v.requiredLength),
                          Offset(v.consonant),
                          Offset(v.cutoff)};
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    arguments += v.params.split(blanks, Qt::SkipEmptyParts);
    return arguments;
}

// True when path is a file that holds exactly lines as the batch writer writes them.
bool SameText(const QString& path, const QStringList& lines) {
    if (!Fs::IsFile(path) || Fs::Size(path) > 4096) return false;
    try {
        return Fs::ReadAll(path) == Codepage::ToAnsi(TextFile::CrLfLines(lines));
    } catch (const RuntimeError&) {
        return false;
    }
}

QStringList HelperLines(const AppSettings& app) {
    const QString resample = QStringLiteral("@\"%resamp%\" %1 %temp% %2 100 %flag% %5 %6 %7 %8 %params%");
    const QString join = QStringLiteral("@\"%tool%\" \"%output%\" %temp% %stp% %3 %env%");
    if (app.OnlyConcat) return {QStringLiteral("@\"%tool%\" \"%output%\" %1 %5 %3 %env%")};
    if (app.CacheEnable) {
        return {QStringLiteral("@if exist %temp% goto A"),
                QStringLiteral("@if exist \"%cachedir%\\%9_*.wav\" del \"%cachedir%\\%9_*.wav\""), resample,
                QStringLiteral(":A"), join};
    }
    return {QStringLiteral("@set temp=\"temp$$$.wav\""), resample, join};
}

}  // namespace

QString NoteLabel(qint32 index, const QString& lyric) {
    return QStringLiteral("%1番目のノート（歌詞「%2」）").arg(index + 1).arg(lyric);
}

QString NoteNamed(qint32 index, const QString& lyric) {
    return NoteLabel(index, lyric) + QStringLiteral("の");
}

RenderNames NamesOf(const SongModel& song, const QString& batchPath, QString& outFile) {
    RenderNames names{Fs::FolderOf(batchPath), Fs::FileName(batchPath), song.CacheDir};
    const qsizetype dot = names.base.lastIndexOf(u'.');
    if (dot >= 0) names.base.truncate(dot);
    if (outFile.isEmpty()) outFile = names.base + QStringLiteral(".wav");
    // Beside the batch, which runs in its own folder, named by the one rule of every cache folder.
    if (names.cacheFolder.isEmpty())
        names.cacheFolder = ProjectPaths::CacheFolderFor(Fs::FileName(batchPath));
    return names;
}

// Names are compared as text, so characters of the project's name can never widen the match to
// other files.
void DeleteOldHelpers(const QString& folder, const QString& base, const QString& kept) {
    const QString prefix = base + QStringLiteral("_helper");
    const QString listed = folder.isEmpty() ? QStringLiteral(".") : folder;
    for (const QString& name : Fs::List(listed, QStringLiteral("*.bat"))) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive)) continue;
        if (!kept.isEmpty() && name.compare(kept, Qt::CaseInsensitive) == 0) continue;
        if (!Fs::Remove(listed + u'\\' + name)) throw RuntimeError(ErrPathAccess);
    }
}

QString ProjectBatchPath(SongModel& song, WindowHost& host, const QString& projectPath) {
    const QString tempBatch = song.TempFolder + QStringLiteral("\\temp.bat");
    QString path = projectPath;
    if (path.isEmpty()) {
        song.CacheDir = song.TempFolder + QStringLiteral("\\temp.cache");
        path = tempBatch;
    } else {
        const QString ext = ProjectPaths::Extension(path);
        if (ext == u".wsq" || ext == u".vos") {
            // These projects render through a batch of their own in the work folder.
            song.CacheDir = ProjectPaths::CacheFolderFor(path);
            path = tempBatch;
        } else {
            // Any other project is saved as a render batch, named after its whole file name.
            if (ext != u".bat") path += QStringLiteral(".bat");
            song.CacheDir = ProjectPaths::CacheFolderFor(path);
        }
    }
    if (song.ProjectName.isEmpty()) song.ProjectName = Fs::FileName(song.ProjectPath);
    host.UpdateTitle();
    song.OutFile = ProjectPaths::WithExtension(song.OutFile, QStringLiteral(".wav"));
    return path;
}

void WriteProjectBatch(SongModel& song, WindowHost& host, QString& path, QList<ResamplerCall>* cachedNotes) {
    path = ProjectBatchPath(song, host, path);
    WriteRenderBatch(song, host, song.ProjectName, path, 0, song.NoteCount - 1, song.OutFile, cachedNotes);
}

// Computing the notes changes their records as a render does: the batch keeps them for its write and
// the song gets its own back, so a render that is refused or declined leaves it as it was.
MadeBatch MakeRenderBatch(SongModel& song, WindowHost& host, const QString& projectName,
                          const QString& batchPath, qint32 first, qint32 last, QString& outFile, Name name) {
    MadeBatch made;
    if (first == -1 && last == -1) return made;
    const AppSettings& app = GlobalSettings::App();
    OtoSettings::LoadPrefixMap(song.VoiceDir);
    RenderRunState state = RenderValues::StartRenderRun(song, first);

    const auto [folder, base, cacheFolder] = NamesOf(song, batchPath, outFile);
    made.path = batchPath;
    made.folder = folder;
    made.base = base;
    made.helper = base + QStringLiteral("_helper.bat");
    const QString cachePath = RenderRun::InFolder(folder, cacheFolder) + u'\\';
    const QStringList records = song.Datas;
    try {
        // The batch's own path is no line of it, but the system would write and run the file its part
        // before a NUL names.
        if (batchPath.contains(QChar(u'\0')))
            RefuseBreaking(QStringLiteral("バッチファイルのパス"), ProjectPaths::Shown(batchPath));
        BatchWriter writer(song, state, app.CacheEnable);
        writer.Header(song, projectName, name, outFile, made.helper, cacheFolder);
        for (qint32 i = first; i <= last; ++i) {
            const NoteRenderValues values = RenderValues::ComputeNoteRenderValues(song, host, state, i);
            writer.Note(values, state.tempo, song.Words.value(i));
            if (values.isRest) continue;
            made.calls.append(
                {values.index, cachePath + values.cacheName, ResamplerArguments(song, values, cacheFolder)});
            if (!values.sampleFound) made.unsampled << values.index;
        }
        writer.Footer();
        made.lines = writer.Lines();
    } catch (const Unwritable& refused) {
        song.Datas = records;
        MadeBatch refusal;
        refusal.refusal = refused.message;
        return refusal;
    } catch (...) {
        song.Datas = records;
        throw;
    }
    made.records = std::exchange(song.Datas, records);
    return made;
}

void WriteMadeBatch(SongModel& song, WindowHost& host, const MadeBatch& batch,
                    QList<ResamplerCall>* cachedNotes) {
    if (!batch.refusal.isEmpty()) throw RuntimeError(ErrInvalidCall, batch.refusal);
    if (batch.lines.isEmpty()) return;
    const AppSettings& app = GlobalSettings::App();
    song.Datas = batch.records;

    // The batch may be the project itself: a full disk must not leave it cut short. Nothing is deleted
    // before it is written, and a helper that reads the same stays untouched: a batch of this name
    // that is still running may be about to call it.
    TextFile::WriteAnsiLines(batch.path, batch.lines);
    // A batch path without a folder keeps its helper beside it, in the current folder.
    const QString helperPath = batch.folder.isEmpty() ? batch.helper : batch.folder + u'\\' + batch.helper;
    const QStringList helperLines = HelperLines(app);
    if (!SameText(helperPath, helperLines)) TextFile::WriteAnsiLines(helperPath, helperLines);
    DeleteOldHelpers(batch.folder, batch.base, batch.helper);
    if (cachedNotes) *cachedNotes = app.CacheEnable && !app.OnlyConcat ? batch.calls : QList<ResamplerCall>();
    host.Redraw();
}

void WriteRenderBatch(SongModel& song, WindowHost& host, const QString& projectName, const QString& batchPath,
                      qint32 first, qint32 last, QString& outFile, QList<ResamplerCall>* cachedNotes) {
    WriteMadeBatch(song, host, MakeRenderBatch(song, host, projectName, batchPath, first, last, outFile),
                   cachedNotes);
}

}  // namespace RenderBatch
