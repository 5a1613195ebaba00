// ANSI, UTF-8 and UTF-16LE text files on top of Fs and Codepage.
#include "TextFile.h"

#include "Codepage.h"
#include "Fs.h"

namespace TextFile {

namespace {
// Walks the text once, and each CR or LF closes a line made of what came since start. A CR
// directly before an LF takes both, so "a\r\nb\rc\n" gives "a", "b", "c", while "a\n\nb" gives
// "a", "", "b". Empty text gives no lines.
template <class Lines, class Text>
Lines Split(const Text& text) {
    Lines lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines << text.mid(start, i - start);
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Only text after the last line end makes a final line; a trailing line end leaves start equal
    // to n.
    if (start < n) lines << text.mid(start);
    return lines;
}
}  // namespace

QStringList SplitLines(const QString& text) { return Split<QStringList>(text); }

QList<QByteArray> SplitLines(const QByteArray& bytes) { return Split<QList<QByteArray>>(bytes); }

QStringList ReadAnsiLines(const QString& path) { return SplitLines(ReadAnsiText(path)); }

QString ReadAnsiText(const QString& path) { return Codepage::FromAnsi(Fs::ReadAll(path)); }

// The last line gets CR LF too, so an empty list gives empty text, and SplitLines returns the same
// lines for any lines that hold no CR or LF.
QString CrLfLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    return text;
}

void WriteAnsiLines(const QString& path, const QStringList& lines) { WriteAnsiText(path, CrLfLines(lines)); }

void WriteAnsiText(const QString& path, const QString& text) {
    Fs::WriteAllAtomic(path, Codepage::ToAnsi(text));
}

QStringList ReadAnsiOrUtf8Lines(const QString& path) {
    return SplitLines(Codepage::FromAnsiOrUtf8(Fs::ReadAll(path)));
}

void WriteAnsiOrUtf8Text(const QString& path, const QString& text) {
    Fs::WriteAllAtomic(path, Codepage::ToAnsiOrUtf8(text));
}

QStringList ReadUtf16Lines(const QString& path) {
    return SplitLines(Codepage::FromUtf16Le(Fs::ReadAll(path)));
}

}  // namespace TextFile
