// The frequency-table batch generation without widgets: the resampler runs for a bank, and the delete
// step that clears every table first.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace FreqGenPlan {

// One argument list per sample: the WAV then the AIFF samples of the bank folder, then of each direct
// sub-folder in listing order; flags "N0" when only missing tables are made, else "GN0".
// The sample is named as shown; it becomes FileNames::ForProgram's path only when the run starts.
QList<QStringList> Runs(const QString& bankFolder, const QString& tool2Path, bool onlyMissing);

// Deletes every regular file named "*.frq" (any letter case) in the bank folder and its sub-folders
// at any depth, without following links to folders. Refuses (false, nothing deleted) unless the bank
// folder is a non-empty path naming an existing folder. count gets the number of files deleted.
bool DeleteTables(const QString& bankFolder, int& count);

// A sample's table before a run, so a run can be judged by what it left.
struct TableBefore {
    QString table;  // the table's path, empty for a sample whose table has no name
    bool existed = false;
    QDateTime modified;
};
TableBefore TableOf(const QString& samplePath);
// Whether a run made (or, without anew, kept) the sample's table: it ended with 0 and the table is
// there, written anew when it had to be.
bool TableMade(const TableBefore& before, int exitCode, bool anew);

// The end of a generation: the tables made, the runs that failed and the first samples that failed,
// their paths shown with "/".
QString EndMessage(int made, const QStringList& failed, bool stopped);

}  // namespace FreqGenPlan
