// Asks once before a render runs a program that a project names but the user never chose.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class WindowHost;

// Song scripts and render batches carry the paths of the joining tool and the resampler, so opening
// someone else's project must not be enough to run a program of theirs.
class ToolConsent {
public:
    // The file a tool path starts when run from runFolder, as the batch interpreter finds it: a path
    // with a folder part is taken from runFolder when relative; a bare name is looked for in runFolder,
    // then in the program folder; a missing name ending in ".exe" is tried without it. Empty when
    // there is no such program file.
    static QString Resolve(const QString& tool, const QString& runFolder);

    // True when every tool may run: it is the settings' Tool1Path or Tool2Path, it lies in the program
    // folder, it does not exist (nothing can run), or the user has answered Yes to a message naming
    // it (asked once per program file). A No returns false at once.
    bool Confirm(const QStringList& tools, const QString& runFolder, WindowHost& host);

private:
    QSet<QString> confirmed_;
};
