// The editor's process-wide state (program folder, TEMP, HOME, instance counter, settings) pointed at a
// private folder for one test, and put back when the sandbox ends.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <utility>
#include <vector>

#include "AppPaths.h"
#include "GlobalSettings.h"
#include "modFileMap.h"

class EditorSandbox {
public:
    // root/prog is the program folder and root/temp the TEMP folder; with privateHome, root/home is HOME.
    explicit EditorSandbox(const QString& root, bool privateHome = false)
        : program(root + "/prog"), temp(root + "/temp"), home(root + "/home") {
        QDir().mkpath(program);
        QDir().mkpath(temp);
        AppPaths::SetProgramFolderForTests(program);
        Redirect("TEMP", temp);
        if (privateHome) {
            QDir().mkpath(home);
            Redirect("HOME", home);
        }
        modFileMap::SetCounterFolderForTests(root + "/counter");
        GlobalSettings::ResetToStart();
        GlobalSettings::App().OtoList.clear();
        GlobalSettings::App().History = QStringList{QString()};
    }
    ~EditorSandbox() {
        modFileMap::CloseInstanceCounter();
        AppPaths::SetProgramFolderForTests({});
        for (const auto& [name, value] : saved_) qputenv(name, value);
        GlobalSettings::ResetToStart();
    }
    EditorSandbox(const EditorSandbox&) = delete;
    EditorSandbox& operator=(const EditorSandbox&) = delete;

    const QString program;
    const QString temp;
    const QString home;

private:
    void Redirect(const char* name, const QString& value) {
        saved_.emplace_back(name, qgetenv(name));
        qputenv(name, value.toLocal8Bit());
    }

    std::vector<std::pair<const char*, QByteArray>> saved_;
};
