// Whole text files in the ANSI code page (CP932) or UTF-16LE, with Windows line ends.
#pragma once

#include <QString>
#include <QStringList>

namespace TextFile {

// Lines split on CR LF, lone LF or lone CR; a line end at the very end adds no empty line.
QStringList SplitLines(const QString& text);

QStringList ReadAnsiLines(const QString& path);  // RuntimeError 53 when missing
QString ReadAnsiText(const QString& path);
void WriteAnsiLines(const QString& path, const QStringList& lines);        // CR LF after each line
void WriteAnsiLinesAtomic(const QString& path, const QStringList& lines);  // the same, renamed into place
void WriteAnsiText(const QString& path, const QString& text);        // the text's own bytes, nothing added
void WriteAnsiTextAtomic(const QString& path, const QString& text);  // new file renamed over the old one
QStringList ReadUtf16Lines(const QString& path);

}  // namespace TextFile
