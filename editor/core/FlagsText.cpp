// Resampler flags texts: taken apart into breathiness, no-filter and other flags, and put together again.
#include "FlagsText.h"

#include "NoteMan.h"

namespace FlagsText {

Parts Split(const QString& flags) {
    Parts parts;
    QString rest = flags;
    parts.Bre = NoteMan::CutFlag(rest, QStringLiteral("B"));
    parts.NoFilter = NoteMan::CutFlag(rest, QStringLiteral("N"));
    parts.Other = rest;
    return parts;
}

QString Join(const Parts& parts) { return parts.Bre + parts.NoFilter + parts.Other; }

QString SignedText(int value) { return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(qAbs(value)); }

QString Build(const Defaults& d) {
    QString text;
    if (d.Bre) text += u'B' + QString::number(d.BreValue);
    if (d.NoFilter) text += u'N';
    if (d.GFactor) text += u'g' + SignedText(d.GValue);
    if (d.YFlag) text += u'Y' + QString::number(d.YValue);
    return text + d.Other;
}

}  // namespace FlagsText
