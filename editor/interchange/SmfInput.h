// The bytes of one Standard MIDI File being read, with every read bounded by what is present.
#pragma once

#include <QByteArray>
#include <QString>

// Reads never run past the end of the file, nor past the end of the track chunk being read: a byte
// read there is 0, a block read there holds only the bytes that are present. A closed input holds
// no bytes.
class SmfInput {
public:
    SmfInput() = default;
    explicit SmfInput(QByteArray bytes);
    // RuntimeError 53 when the file is missing.
    static SmfInput Open(const QString& path);

    void Close();
    bool IsOpen() const { return open_; }

    // At the end of the current chunk (or of the file outside a chunk).
    bool AtEnd() const { return pos_ >= limit_; }
    bool AtFileEnd() const { return !open_ || pos_ >= bytes_.size(); }
    qint64 Position() const { return pos_; }

    quint8 ReadByte();
    // The next byte without moving past it (0 at the end).
    quint8 PeekByte() const;
    QByteArray ReadBytes(qint64 count);
    void Skip(qint64 count);

    // Bounds the reads to the next length bytes (or to the end of the file when fewer are left);
    // LeaveChunk moves to the chunk's end, whatever was read of it, and lifts the bound.
    void EnterChunk(qint64 length);
    void LeaveChunk();

private:
    QByteArray bytes_;
    qint64 pos_ = 0;
    qint64 limit_ = 0;
    bool open_ = false;
};
