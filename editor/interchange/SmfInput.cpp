// Bounded reading of a Standard MIDI File's bytes.
#include "SmfInput.h"

#include <algorithm>

#include "Fs.h"

// The whole buffer is the read bound until EnterChunk narrows it.
SmfInput::SmfInput(QByteArray bytes) : bytes_(std::move(bytes)), limit_(bytes_.size()), open_(true) {}

SmfInput SmfInput::Open(const QString& path) { return SmfInput(Fs::ReadAll(path)); }

void SmfInput::Close() {
    bytes_.clear();
    pos_ = 0;
    limit_ = 0;
    open_ = false;
}

quint8 SmfInput::ReadByte() {
    if (pos_ >= limit_) return 0;
    return static_cast<quint8>(bytes_[pos_++]);
}

quint8 SmfInput::PeekByte() const { return pos_ < limit_ ? static_cast<quint8>(bytes_[pos_]) : 0; }

QByteArray SmfInput::ReadBytes(qint64 count) {
    // A count beyond the bytes left is cut to them and a negative one reads nothing: with 10 left,
    // asking for 16 returns 10 bytes.
    const qint64 n = std::clamp<qint64>(count, 0, std::max<qint64>(limit_ - pos_, 0));
    QByteArray out = bytes_.mid(pos_, n);
    pos_ += n;
    return out;
}

void SmfInput::Skip(qint64 count) {
    pos_ += std::clamp<qint64>(count, 0, std::max<qint64>(limit_ - pos_, 0));
}

void SmfInput::EnterChunk(qint64 length) {
    // A length past the file ends the chunk at the file's end; a negative length bounds it at the
    // current position.
    limit_ = std::min<qint64>(bytes_.size(), pos_ + std::max<qint64>(length, 0));
}

void SmfInput::LeaveChunk() {
    // Any unread rest of the chunk is skipped.
    pos_ = std::max(pos_, limit_);
    limit_ = bytes_.size();
}
