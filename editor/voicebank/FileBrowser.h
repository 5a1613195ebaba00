// How the voice bank tools show a sample or a folder in the desktop's file manager; tests replace it.
#pragma once

#include <QString>

class FileBrowser {
public:
    virtual ~FileBrowser() = default;

    // Shows the file's folder with the file selected; nothing is waited for.
    virtual void ShowItem(const QString& file) = 0;
    // Opens the folder; nothing is waited for.
    virtual void OpenFolder(const QString& folder) = 0;

    // The installed browser, else the desktop's.
    static FileBrowser& Current();
    // nullptr puts the desktop's back.
    static void Install(FileBrowser* browser);
};
