// The undo steps of the song: undo text, redo text and menu label per step, and the positions.
#include "EditHistory.h"

void EditHistory::Push(const QString& undo, const QString& redo, const QString& label) {
    if (position_ < kMaxEntries) {
        undoTexts_.resize(position_);
        redoTexts_.resize(position_);
        labels_.resize(position_);
        ++position_;
    } else {
        undoTexts_.removeFirst();
        redoTexts_.removeFirst();
        labels_.removeFirst();
        if (saved_ > 0) {
            --saved_;
        } else {
            saved_ = -1;
        }
    }
    undoTexts_.append(undo);
    redoTexts_.append(redo);
    labels_.append(label);
    if (saved_ >= position_) saved_ = -1;
}

void EditHistory::Clear() {
    undoTexts_.clear();
    redoTexts_.clear();
    labels_.clear();
    position_ = 0;
}
