// Resampler runs the system would refuse to start: an argument, or the arguments together, too long.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "ResamplerCall.h"

namespace ArgumentLimit {

// Why the system would not start program for the first of calls that it would refuse, naming that
// call's note by its number and lyric (lyrics: the song's, by note index); empty when every call starts.
QString Refusal(const QString& program, const QList<ResamplerCall>& calls, const QStringList& lyrics);

}  // namespace ArgumentLimit
