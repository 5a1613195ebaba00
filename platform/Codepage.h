// Conversions between QString and the system ANSI code page (CP932) and UTF-16LE bytes.
#pragma once

#include <QByteArray>
#include <QString>

namespace Codepage {

// A character CP932 cannot hold becomes "?".
QByteArray ToAnsi(const QString& text);
// A byte sequence that is not valid CP932 becomes "?".
QString FromAnsi(const QByteArray& bytes);
// The UTF-8 byte order mark some editors put at the start of a text file.
inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// text as CP932 gives it back: every character CP932 cannot hold is "?".
QString Shown(const QString& text);
// Whether text comes back from CP932 exactly as it is: every character has a CP932 form of its own.
bool FitsAnsi(const QString& text);
// For files that hold paths (Linux names need not fit CP932): CP932 when the whole text fits it, as a
// Windows-made file, else UTF-8 after a byte order mark.
QByteArray ToAnsiOrUtf8(const QString& text);
// UTF-8 when the bytes begin with a UTF-8 byte order mark (dropped), else CP932.
QString FromAnsiOrUtf8(const QByteArray& bytes);
// A leading byte order mark is dropped.
QString FromUtf16Le(const QByteArray& bytes);
QByteArray ToUtf16Le(const QString& text, bool bom = true);

}  // namespace Codepage
