// The few window operations the song model needs; the main window implements them, tests use a fake.
#pragma once

#include <QString>
#include <optional>

#include "Conventions.h"
#include "MsgBoxStyle.h"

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

    // The tempo box `txtTempo` shows text; display only, the song's Tempo is the caller's to set.
    virtual void SetTempoText(const QString& text) { Q_UNUSED(text); }
    // Shows a tempo other than 0 the song now has: the tempo box shows it formatted "0.00", and the
    // main window's status bar the length of one beat at it. Display only, as SetTempoText.
    virtual void ShowTempo(float t) { SetTempoText(Conventions::Format(t, QStringLiteral("0.00"))); }

    // Resizes the per-note screen records `NoteRect` to count elements, keeping their contents.
    virtual void ResizeNoteRects(int count) = 0;

    // Grows `NoteRect` to hold element index (keeping the contents) and sets that note's
    // voice-file-missing flag: 0 found, -1 missing. Hosts without note screens ignore it.
    virtual void SetVoiceFileFlag(int index, qint16 flag) {
        Q_UNUSED(index);
        Q_UNUSED(flag);
    }

    // Whether the Mode2 check box `chkAutoPitchMode2` is ticked (the recovery file records it).
    virtual bool Mode2Checked() const = 0;
};
