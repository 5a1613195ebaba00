// The few window operations the song model needs; the main window implements them, tests use a fake.
#pragma once

#include <QString>
#include <optional>

// Message box button sets, icons and answers, numbered as the old toolkit did so a button set and an
// icon can be added together.
namespace MsgBoxStyle {
enum : int {
    OkOnly = 0,
    OkCancel = 1,
    YesNoCancel = 3,
    YesNo = 4,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
};
}
namespace MsgBoxAnswer {
enum : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
}

// The two history items of the Edit menu.
enum class EditMenuItem { Undo, Redo };

class WindowHost {
public:
    virtual ~WindowHost() = default;

    // Shows a modal message box; an empty title means the program's own name. Returns a MsgBoxAnswer.
    virtual int MsgBox(const QString& prompt, int style, const QString& title) = 0;

    // DrawRollBackground followed by DrawNotes: the full redraw of the piano roll.
    virtual void Redraw() = 0;

    // Rebuilds the window caption from the project name, path and modified flag.
    virtual void UpdateTitle() = 0;

    // Sets an Edit menu item; no caption leaves the caption as it is.
    virtual void SetEditMenu(EditMenuItem item, const std::optional<QString>& caption, bool enabled) = 0;

    // The lyric entry line `Text2`.
    virtual QString LyricLine() const = 0;
    virtual void SetLyricLine(const QString& text) = 0;

    // Resizes the per-note screen records `NoteRect` to count elements, keeping their contents.
    virtual void ResizeNoteRects(int count) = 0;

    // Whether the Mode2 check box `chkAutoPitchMode2` is ticked (the recovery file records it).
    virtual bool Mode2Checked() const = 0;
};
