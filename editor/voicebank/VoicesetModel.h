// The voice set manager's state and rules without widgets: listing a bank, finding, editing and
// writing its oto.ini rows, and the argument lists of the table regenerations.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "OtoEntryList.h"

class VoicesetModel {
public:
    // An oto line as listed: the file name, then TAB and each value; used is set by the merge.
    struct OtoLine {
        QString text;
        bool used = false;
        KeptBytes kept{};  // fields whose bytes are not CP932 text, to be written back as read
    };

    // At most this many samples are listed by a scan.
    static constexpr int kMaxSamples = 5121;

    QString BankFolder;
    QString Target;
    QString Target2;
    QString CacheDir;
    QString tool2Path;
    bool noFolderMatching = false;
    qint32 RegenAnswerCount = 0;
    QString CurrentEntryKey;
    QList<OtoLine> OtoLines;
    OtoEntryList List;
    // The files ReadOtoFile found holding bytes that are not CP932 text, as system paths.
    QStringList NotCp932Files;
    // The files read that began with a UTF-8 byte order mark, as system paths; written back with it.
    QSet<QString> BomFiles;

    // Rebuilds OtoLines from file (or folder\oto.ini and each direct sub-folder's). Errors are shown
    // titled "予期しないエラー" and the lines read so far are kept.
    void ReadOtoFile(const QString& folder, const std::optional<QString>& file = std::nullopt);
    // The bank's samples merged with the oto lines (of settingsFile when given), sorted.
    void ScanVoiceFolder(const std::optional<QString>& settingsFile = std::nullopt);
    // Every oto line of the bank and its sub-folders as a row; no samples are looked for.
    void FillFromOtoEntries();
    // The first row whose alias is key, else the first named key + ".wav" or key + ".aiff"; -1 for none.
    int FindOtoEntry(const QString& key) const;
    // Writes every row (split into the sub-folders' files unless another file is named); fills empty
    // overlaps from the pre-utterance. Fields read as bytes that are not CP932 text are written back as
    // they were while unchanged. A file that cannot be written raises RuntimeError naming it.
    bool WriteOtoFile(const std::optional<QString>& file = std::nullopt);
    // Columns 2..6 of row from the first line of the sample's oto.ini naming its file.
    void ReloadEntryParams(int row, const QString& samplePath);

    // The leading number when 0 or more, else 0.
    static double ClampNonNegative(const QString& text);
    // The value boxes stored into a row as the set command stores them.
    void SetValues(int row, const QString& alias, const QString& offset, const QString& consonant,
                   const QString& blank, const QString& pre, const QString& overlap);
    void ClearValues(int row);
    // Each row's alias becomes its file name (after the last "\") without ".wav"/".aiff".
    void AliasFromNames(const QList<int>& rows);
    void ClearAliases(const QList<int>& rows);

    // Counts an answer to the single-row regeneration question into the streak.
    void CountRegenAnswer(bool ok);

    // bank folder + "\" + the row's name.
    QString SamplePath(int row) const;
    // Whether the row's sample has a frequency table now.
    bool FrqTableExists(int row) const;
    static QString FrqTablePath(const QString& bankFolder, const QString& name);

    // The resampler run that makes a sample's frequency table anew, as an argument list.
    static QStringList RegenArguments(const QString& tool2Path, const QString& samplePath);
    // The name without a trailing ".wav" or ".aiff" (exact case).
    static QString WithoutSampleExtension(const QString& name);
    // The name cut before its last "." (the whole name without one).
    static QString BeforeLastDot(const QString& name);

private:
    // A row from an oto line; sampleName names it instead of the line's own file name.
    void AddLineRow(const OtoLine& line, const QString& frqMark, const QString& sampleName = {});
    QList<OtoLine> ReadFolderLines(const QString& folder, const QString& prefix, const QString& file);
};
