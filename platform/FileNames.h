// File names as the disk holds them: UTF-8 as a rule, CP932 bytes in banks unpacked from Windows archives.
#pragma once

#include <QByteArray>
#include <QString>

namespace FileNames {

// The name a listing shows: the UTF-8 text, else the CP932 text the bytes are, else Native's form.
QString Shown(const QByteArray& bytes);
// A name that leads back to its bytes: the UTF-8 text, else each byte kept as the character
// U+DC00 + byte (never a character of its own).
QString Native(const QByteArray& bytes);
// The bytes of a name or path, Native's kept bytes included.
QByteArray Bytes(const QString& name);
// The bytes the system gets for a path. One holding a NUL names no file: the system would end it at the
// NUL and take what comes before for the whole. It gets the empty name, which every call answers as a
// missing file.
QByteArray ForSystem(const QString& path);
// A value as a message names it: a NUL, which no message can show, as "<NUL>" (letters every font has).
QString Visible(const QString& value);
// A path to hand to another program: as written, unless the file's name on disk is no UTF-8 text;
// then the path the file system gives it, so the program gets the very bytes.
QString ForProgram(const QString& path);
// The name of the file a path leads to, as a listing shows it: a name kept in CP932 bytes on disk is
// shown as its text, whatever its bytes hold ("\" in ソ and 表 is no separator there).
QString ShownName(const QString& path);

}  // namespace FileNames
