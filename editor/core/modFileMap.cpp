// The editor's instance number and its work folder.
#include "modFileMap.h"

#include <QDir>
#include <memory>

#include "AppPaths.h"
#include "InstanceCounter.h"
#include "WorkFolder.h"

namespace modFileMap {

namespace {

// Opened by the first IncrementInstanceCount and kept open until CloseInstanceCounter, or until
// SetCounterFolderForTests drops it.
std::unique_ptr<InstanceCounter> counter;
// Handed to InstanceCounter only when the counter is created, so a new folder reaches an open
// counter only through the reset in SetCounterFolderForTests.
QString counterFolder;
std::function<void()> releaseHook;

}  // namespace

qint32 IncrementInstanceCount() {
    // A later call reuses the open counter and increments it again instead of opening another one.
    if (!counter) counter = std::make_unique<InstanceCounter>(counterFolder);
    return counter->Increment();
}

void CloseInstanceCounter() {
    // The hook runs only while a counter is open, and always before that counter is released.
    if (counter && releaseHook) releaseHook();
    counter.reset();
}

void SetReleaseHookForTests(std::function<void()> hook) { releaseHook = std::move(hook); }

void SetCounterFolderForTests(const QString& folder) {
    counter.reset();
    counterFolder = folder;
}

QString& TempFolder() {
    static QString folder;
    return folder;
}

QString TempFolderPath(qint32 n) {
    return QDir::cleanPath(AppPaths::TempRoot() + "/voko" + QString::number(n));
}

QString MakeTempFolder(qint32 n) {
    TempFolder() = WorkFolder::MakePrivate(TempFolderPath(n));
    return TempFolder();
}

}  // namespace modFileMap
