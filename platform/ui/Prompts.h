// Message boxes, input boxes and file dialogs behind one interface that tests replace with answers.
#pragma once

#include <QString>
#include <optional>

#include "MsgBoxStyle.h"

// Flags of the common file dialog, numbered as the old toolkit did.
namespace FileDialogFlags {
enum : int {
    ReadOnly = 0x1,
    OverwritePrompt = 0x2,
    HideReadOnly = 0x4,
    NoChangeDir = 0x8,
    AllowMultiselect = 0x200,
    PathMustExist = 0x800,
    FileMustExist = 0x1000,
};
}

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString DialogTitle;
    // Description and pattern pairs separated by "|"; several patterns in one pair joined by ";".
    QString Filter;
    int FilterIndex = 0;  // 1-based; 0 leaves the first pair chosen
    int Flags = 0;
    QString FileName;  // initial name, may carry a folder
    QString InitDir;
    // A save dialog adds the extension of the chosen pair's one pattern ("*.vos") to a name typed
    // without one; "*.*" and several patterns add nothing.
    bool AddFilterExtension = false;
    // The caller asks before it replaces a file, about the name it will write, which may not be the one
    // chosen: the dialog asks nothing itself, whatever OverwritePrompt says.
    bool CallerAsksOverwrite = false;
    // The 1-based pair that lists the files with an execute bit, whatever their names (folders stay, to
    // move through); its pattern should be "*". 0: no pair does.
    int ExecutablesFilter = 0;

    // ".vos" for the 1-based pair index whose pattern is "*.vos"; empty when that pair names none.
    QString FilterExtension(int index) const;
    // path as the dialog gives it back when the pair index was chosen.
    QString WithFilterExtension(const QString& path, int index) const;
};

class Prompts {
public:
    virtual ~Prompts() = default;

    // A modal message box; style adds a MsgBoxStyle button set, icon and default button. An empty
    // title shows the program's own. Returns a MsgBoxAnswer.
    virtual int MsgBox(const QString& prompt, int style, const QString& title) = 0;
    // One line of text; nothing when cancelled.
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // The chosen path; nothing when cancelled.
    virtual std::optional<QString> FileDialog(const FileDialogRequest& request) = 0;

    // The prompts every window uses: the installed ones, else the real dialogs.
    static Prompts& Current();
    // nullptr puts the real dialogs back.
    static void Install(Prompts* prompts);
};

// Installs prompts for its lifetime and puts the former ones back.
class ScopedPrompts {
public:
    explicit ScopedPrompts(Prompts& prompts);
    ~ScopedPrompts();
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;

private:
    Prompts* former_;
};
