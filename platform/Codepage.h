// Conversions between QString and the system ANSI code page (CP932) and UTF-16LE bytes.
#pragma once

#include <QByteArray>
#include <QString>

namespace Codepage {

// A character CP932 cannot hold becomes "?".
QByteArray ToAnsi(const QString& text);
// A byte sequence that is not valid CP932 becomes "?".
QString FromAnsi(const QByteArray& bytes);
// A leading byte order mark is dropped.
QString FromUtf16Le(const QByteArray& bytes);
QByteArray ToUtf16Le(const QString& text, bool bom = true);

}  // namespace Codepage
