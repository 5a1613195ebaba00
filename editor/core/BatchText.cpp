// Values inside render batch lines: the "%" of a value written so the batch interpreter keeps it.
#include "BatchText.h"

namespace BatchText {

QString EscapePercent(const QString& value) {
    QString written = value;
    return written.replace(u'%', QStringLiteral("%%"));
}

QString UnescapePercent(const QString& written) {
    QString value = written;
    return value.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

}  // namespace BatchText
