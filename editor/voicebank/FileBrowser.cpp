// How the voice bank tools show a sample or a folder in the desktop's file manager; tests replace it.
#include "FileBrowser.h"

#include <QFileInfo>
#include <QUrl>

#include "Fs.h"
#include "Process.h"
#include "RuntimeError.h"

namespace {

// Asks the file manager over D-Bus, or opens the folder with the desktop's default program when no
// bus client can be started. Every path is one argument of a child started without a shell.
class DesktopFileBrowser final : public FileBrowser {
public:
    void ShowItem(const QString& file) override {
        const QString path = QFileInfo(Fs::Native(file)).absoluteFilePath();
        // Commas separate dbus-send's array items, so they are escaped along with the rest.
        const QString url = QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
        try {
            Process::Start({QStringLiteral("dbus-send"), QStringLiteral("--session"),
                            QStringLiteral("--type=method_call"),
                            QStringLiteral("--dest=org.freedesktop.FileManager1"),
                            QStringLiteral("/org/freedesktop/FileManager1"),
                            QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                            QStringLiteral("array:string:") + url, QStringLiteral("string:")},
                           {.folder = {}, .quiet = true});
        } catch (const RuntimeError&) {
            OpenFolder(Fs::FolderOf(file));
        }
    }

    void OpenFolder(const QString& folder) override {
        Process::Start({QStringLiteral("xdg-open"), Fs::Native(folder)}, {.folder = {}, .quiet = true});
    }
};

FileBrowser*& Installed() {
    static FileBrowser* browser = nullptr;
    return browser;
}

}  // namespace

FileBrowser& FileBrowser::Current() {
    static DesktopFileBrowser desktop;
    return Installed() ? *Installed() : desktop;
}

void FileBrowser::Install(FileBrowser* browser) { Installed() = browser; }
