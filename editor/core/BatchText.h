// Values inside render batch lines: the "%" of a value written so the batch interpreter keeps it.
#pragma once

#include <QString>

namespace BatchText {

// The value with every "%" doubled: the batch interpreter reads "%%" as one literal "%", so a value
// such as "50%off%" can never be taken for a variable reference.
QString EscapePercent(const QString& value);

// The value as it was before EscapePercent: each "%%" read back as one "%". A lone "%" (a batch
// written by hand or by an older writer) stays as it is.
QString UnescapePercent(const QString& written);

}  // namespace BatchText
