// One note's resampler run as a render gives it, and the cached render it makes.
#pragma once

#include <QString>
#include <QStringList>

struct ResamplerCall {
    qint32 index = 0;       // the note's index, which begins the name of each of its cached renders
    QString render;         // the cached render, as the editor finds it
    QStringList arguments;  // after the program's name, exactly as the program receives them
};
