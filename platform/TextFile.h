// Whole text files in the ANSI code page (CP932), UTF-8 or UTF-16LE, with Windows line ends.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace TextFile {

// Lines split on CR LF, lone LF or lone CR; a line end at the very end adds no empty line.
QStringList SplitLines(const QString& text);
// The same on bytes, for files kept byte for byte (CR and LF never occur inside a CP932 character).
QList<QByteArray> SplitLines(const QByteArray& bytes);

// The lines with CR LF after each, as WriteAnsiLines writes them.
QString CrLfLines(const QStringList& lines);

QStringList ReadAnsiLines(const QString& path);  // RuntimeError 53 when missing
QString ReadAnsiText(const QString& path);
// Both forms go through the one writer (Fs::WriteAllAtomic).
void WriteAnsiLines(const QString& path, const QStringList& lines);  // CR LF after each line
void WriteAnsiText(const QString& path, const QString& text);        // the text's own bytes, nothing added
// Files that hold paths (song scripts): CP932 when every character fits, else UTF-8 with a byte order
// mark, which the reader goes by (see Codepage::ToAnsiOrUtf8).
QStringList ReadAnsiOrUtf8Lines(const QString& path);  // RuntimeError 53 when missing
void WriteAnsiOrUtf8Text(const QString& path, const QString& text);
QStringList ReadUtf16Lines(const QString& path);

}  // namespace TextFile
