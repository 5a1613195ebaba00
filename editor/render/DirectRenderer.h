// The render without a batch file: the editor starts the resampler and the joining tool itself.
#pragma once

#include <QString>

class SongModel;
class WindowHost;

namespace DirectRenderer {

// Renders notes first..last as the render batch of batchPath would (no batch is written; batchPath
// gives the folder and the name the default output and cache folder take), each program waited for
// without dispatching events. An empty outFile becomes the batch's name with ".wav". Relative paths
// are taken from the batch's folder, where the programs also run. The cache folder is made even with
// the cache off, as the note being rendered goes there. first = last = -1 does nothing. A program
// that cannot be started raises its RuntimeError. False when the older output cannot be deleted (then
// nothing runs), or when a program exited non-zero or was ended by a signal (the rest still runs, as in
// the batch; the output joined from the rest is then deleted); a cached render cut short is made again.
// An ending signal stops it before the next note (false, nothing left at the output). A note the system
// would not start the resampler for (an argument too long) is named in a message before anything is
// deleted or run, and the song is left as it was: false, with refused set when given. A note whose
// values cannot be computed raises its RuntimeError, the song again as it was.
bool RenderDirect(SongModel& song, WindowHost& host, const QString& projectName, const QString& batchPath,
                  qint32 first, qint32 last, QString& outFile, bool* refused = nullptr);

}  // namespace DirectRenderer
