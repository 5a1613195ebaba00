// The sound list's rules: list items of sample files, the sample of an item, and a note estimated from a
// frequency table.
#include "SoundListRules.h"

#include <QList>

#include "Conventions.h"
#include "NoteConv.h"
#include "OtoSettings.h"
#include "SampleFiles.h"

namespace SoundListRules {

QString ItemOfFile(const QString& file) {
    QString name = file;
    if (name.endsWith(QStringLiteral(".wav"), Qt::CaseSensitive)) {
        name.chop(4);
    } else if (name.endsWith(QStringLiteral(".aiff"), Qt::CaseSensitive)) {
        name.chop(5);
    }
    return OtoSettings::GetFileAlias(name);
}

QString SampleOfItem(const QString& item) {
    QString key = item;
    const QString file = OtoSettings::FindOtoEntry(key)[0];
    return file.isEmpty() ? item + QStringLiteral(".wav") : file;
}

float EstimateTempo(const QString& tempoText) {
    const float tempo = Conventions::CSng(Conventions::Val(tempoText));
    return tempo == 0 ? 120.0f : tempo;
}

NoteEstimate EstimateNote(const QString& samplePath, float tempo) {
    NoteEstimate estimate;
    // Only a ".wav" sample is looked up; an AIFF sample's table is not read here.
    if (!samplePath.endsWith(QStringLiteral(".wav"), Qt::CaseSensitive)) return estimate;
    FrqHeader header;
    QList<double> frames;
    SampleFiles::ReadFrqTable(header, frames, samplePath);
    if (!(header.averageFreq > 0)) return estimate;
    estimate.length = Conventions::CLng(double(header.frameCount) * 256 / 44100 * tempo / 60 * 1920);
    const qint32 note = NoteConv::FreqToNoteNumber(header.averageFreq);
    if (note > 0) estimate.note = note;
    return estimate;
}

}  // namespace SoundListRules
