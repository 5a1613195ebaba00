// The undo steps of the song: undo text, redo text and menu label per step, and the positions.
#pragma once

#include <QString>
#include <QStringList>

class EditHistory {
public:
    static constexpr int kMaxEntries = 1024;

    // Records a step after the current position, dropping the steps that could be redone; a full
    // history drops its oldest step instead and keeps the position.
    void Push(const QString& undo, const QString& redo, const QString& label);

    // Removes every step; the saved position is kept.
    void Clear();

    int Count() const { return int(labels_.size()); }
    // Steps 0 .. Position() - 1 can be undone, Position() .. Count() - 1 redone.
    int Position() const { return position_; }
    void SetPosition(int position) { position_ = position; }
    // The position of the last save or open; -1 when that state can no longer be reached.
    int SavedPosition() const { return saved_; }
    void MarkSaved() { saved_ = position_; }
    // No position matches a saved state, e.g. for a song that was never saved where it came from.
    void ForgetSaved() { saved_ = -1; }

    const QString& UndoText(int i) const { return undoTexts_.at(i); }
    const QString& RedoText(int i) const { return redoTexts_.at(i); }
    const QString& Label(int i) const { return labels_.at(i); }

private:
    QStringList undoTexts_;
    QStringList redoTexts_;
    QStringList labels_;
    int position_ = 0;
    int saved_ = 0;
};
