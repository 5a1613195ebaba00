// Frequency tables (.frq) and WAV/AIFF sample values as the editor's voice-bank tools read them.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The first 40 bytes of a frequency table; only frameCount is interpreted here.
struct FrqHeader {
    char magic[8] = {};
    qint32 samplesPerFrame = 0;
    double averageFreq = 0;
    quint64 reserved[2] = {};  // kept bit for bit
    qint32 frameCount = 0;
};

// The canonical 44-byte WAV header; for AIFF files only the format fields are filled.
struct WaveHeader {
    char riffId[4] = {};
    quint32 riffSize = 0;
    char waveId[4] = {};
    char fmtId[4] = {};
    quint32 fmtSize = 0;
    qint16 formatTag = 0;
    qint16 channels = 0;
    qint32 sampleRate = 0;
    qint32 byteRate = 0;
    qint16 blockAlign = 0;
    qint16 bitsPerSample = 0;
    char dataId[4] = {};
    qint32 dataSize = 0;
};

namespace SampleFiles {

// "<x>.wav" -> "<x>_wav.frq", "<x>.aiff" -> "<x>.aiff.frq" (exact case at the very end), else "".
QString FrqTableName(const QString& samplePath);

// Reads the table of a ".wav" or ".aiff" sample. True when 1..4095 frames were read into data
// (2 doubles per frame, frames past the end of the file read as 0); the header is filled whenever
// a non-empty table exists.
bool ReadFrqTable(FrqHeader& header, QList<double>& data, const QString& samplePath);

// Writes header and data as given; an existing table is kept under its ".bak" name and its own name
// never goes missing. A failed write leaves the old table whole (RuntimeError). The tables' temporary files
// that killed tools left in the folder go.
// False (nothing touched) for a path that ends in neither ".wav" nor ".aiff".
bool WriteFrqTable(const FrqHeader& header, const QList<double>& data, const QString& samplePath);

// Reads 16-bit PCM WAV (all channels interleaved) or AIFF (first channel, one value per frame).
// Returns the number of values; 0 for a missing file (nothing touched), an unknown file (header
// holds its first 44 bytes) or an unreadable sample (header cleared, samples = {0}).
qint32 ReadWaveSamples(WaveHeader& header, QList<qint16>& samples, const QString& path);

}  // namespace SampleFiles
