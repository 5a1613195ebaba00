// The editor's instance number and its work folder `TempFolder`.
#pragma once

#include <QString>
#include <functional>

namespace modFileMap {

// Opens the instance counter, holds it until CloseInstanceCounter and returns this instance's number:
// 1 when no other editor runs, otherwise one more than the latest number handed out.
qint32 IncrementInstanceCount();
void CloseInstanceCounter();
// Tests keep their counters apart from a running editor's.
void SetCounterFolderForTests(const QString& folder);
// Runs just before the counter is released, so tests can see what shut-down did before it.
void SetReleaseHookForTests(std::function<void()> hook);

// The work folder of this instance, without a trailing separator; empty until MakeTempFolder.
QString& TempFolder();
// AppPaths::TempRoot() followed by "/voko" and n.
QString TempFolderPath(qint32 n);
// Makes the work folder of instance n private to the user (a folder left behind by an earlier run
// with the same number is used again), sets TempFolder and returns it.
QString MakeTempFolder(qint32 n);

}  // namespace modFileMap
