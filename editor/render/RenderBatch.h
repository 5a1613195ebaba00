// The render batch and its helper batch: the song written as the lines the batch interpreter runs.
#pragma once

#include <QString>
#include <QStringList>

#include "ResamplerCall.h"

class SongModel;
class WindowHost;

namespace RenderBatch {

// Derives the batch path and the cache folder from the project path (empty for a new project),
// writes the whole song and leaves the written batch path in path. Sets CacheDir, and ProjectName
// and OutFile when they need it.
// cachedNotes, when given, receives the resampler run of every note the batch may have the resampler make
// (see WriteRenderBatch).
void WriteProjectBatch(SongModel& song, WindowHost& host, QString& path,
                       QList<ResamplerCall>* cachedNotes = nullptr);
// What WriteProjectBatch does before it writes: the batch path of a project path, with CacheDir,
// ProjectName and OutFile set as it sets them. A render takes its locks between the two.
QString ProjectBatchPath(SongModel& song, WindowHost& host, const QString& projectPath);

// Writes the batch for notes first..last and its helper batch beside it, then redraws. An empty
// outFile becomes the batch's name with ".wav". first = last = -1 writes nothing. RuntimeError
// when a file cannot be written or a value cannot be written (see MakeRenderBatch); then no batch is
// written and the song's records are as they were. Every "%" inside a value is written as "%%", which
// the batch interpreter and the project reader both read as one "%". Both files are written beside their
// names and renamed into place, so a failed write leaves the older files as they were. With the cache
// on (and OnlyConcat off), cachedNotes, when given, receives each sung note's resampler run as the
// helper batch gives it when the note is not cached (the paths in its arguments are taken from the
// batch's folder, where the batch runs), and its cached render (from the current folder when the
// batch path has no folder).
void WriteRenderBatch(SongModel& song, WindowHost& host, const QString& projectName, const QString& batchPath,
                      qint32 first, qint32 last, QString& outFile,
                      QList<ResamplerCall>* cachedNotes = nullptr);

// How a render's messages name note index: its number from 1 and its lyric ("3番目のノート（歌詞「あ」）").
QString NoteLabel(qint32 index, const QString& lyric);
// The same, ready for what of the note they concern ("3番目のノート（歌詞「あ」）の").
QString NoteNamed(qint32 index, const QString& lyric);

// What a refusal calls the values a render hands its programs, with the batch or without it.
namespace Named {
inline const QString VoiceFolder = QStringLiteral("原音フォルダ");
inline const QString Output = QStringLiteral("出力wavファイル");
inline const QString CacheFolder = QStringLiteral("キャッシュフォルダ");
inline const QString Sample = QStringLiteral("原音ファイル");
inline const QString Flags = QStringLiteral("フラグ");
inline const QString Envelope = QStringLiteral("エンベロープ");
inline const QString Params = QStringLiteral("パラメータ");
}  // namespace Named

// A render batch made before any file is touched, so that a render can refuse it before it takes its
// locks and write it after: its lines, or the message naming the value it cannot hold.
struct MadeBatch {
    QString refusal;  // "" when every value fits
    QString path;
    QString folder;  // empty: the current folder
    QString base;
    QString helper;       // the helper batch's file name
    QStringList lines;    // none for notes -1..-1: nothing to write
    QStringList records;  // the song's note records as computing the render leaves them
    QList<ResamplerCall> calls;
    QList<qint32> unsampled;  // the sung notes whose sample the voice folder does not hold
};

// Where the project's name goes: only on the batch's comment line, which no render reads, so a render
// writes it as CP932 shows it; a batch that is the project file reads its name back from there.
enum class Name { Shown, Kept };

// The batch WriteRenderBatch writes. Refuses the first value the batch cannot hold (a character CP932
// has not, except in a Shown project name; CR, LF, NUL or a double quote), naming it, and a batch path
// holding a NUL. Leaves the song's records as they were (computing the notes marks missing samples in the
// window); writes nothing.
MadeBatch MakeRenderBatch(SongModel& song, WindowHost& host, const QString& projectName,
                          const QString& batchPath, qint32 first, qint32 last, QString& outFile,
                          Name name = Name::Shown);

// Writes what MakeRenderBatch made as WriteRenderBatch does, giving the song the records its render left;
// RuntimeError naming a refused value, and nothing written.
void WriteMadeBatch(SongModel& song, WindowHost& host, const MadeBatch& batch,
                    QList<ResamplerCall>* cachedNotes = nullptr);

// What one render of batchPath names: the batch's folder (empty: the current folder), its file name
// without extension, and the cache folder (the project's CacheDir, else base ".cache" in the batch's
// folder). An empty outFile becomes base ".wav".
struct RenderNames {
    QString folder;
    QString base;
    QString cacheFolder;
};
RenderNames NamesOf(const SongModel& song, const QString& batchPath, QString& outFile);

// Deletes the helper batches of earlier renders beside a batch: the files of folder (the current
// folder when empty) named base, "_helper", anything and ".bat", except kept (any letter case).
// RuntimeError when one stays.
void DeleteOldHelpers(const QString& folder, const QString& base, const QString& kept = {});

}  // namespace RenderBatch
