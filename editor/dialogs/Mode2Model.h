// The Mode2 dialog's rules without its window: presets, exclusions, and the portamento, point-count
// and vibrato edits of note records, and the curve shape edit.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Mode2Model {

struct Portamento {
    double Start;
    double Width;
};

// The nine presets of the portamento list; any other index counts as index 0.
QStringList PresetTexts();
Portamento Preset(int index);
// Start and width when no option is selected.
inline constexpr Portamento kNoOption{-20, 40};

// The vibrato presets: a name, then the eight VBR items.
QStringList VibratoPresetTexts();

// The exclusion list: a note of at most value × 4 ticks gets no vibrato.
QStringList ExclusionTexts();
qint32 ExclusionValue(int index);  // 0 for no selection
// The first entry whose value × 4 is ticks; -1 when none is.
int ExclusionIndex(qint32 ticks);

// The number of points the point-count box asks for: its first two characters, 2..50.
int PointCount(const QString& text);

// Space-separated lists as the options hold them: an empty text is an empty list.
QStringList SplitList(const QString& text, QChar separator = u' ');

// The song's arrays the edits read and write; Datas is written.
struct Notes {
    const QList<qint32>& Keys;
    const QList<qint32>& Lengs;
    const QStringList& Words;
    QStringList& Datas;
};

// T is the tempo in force at note st; a note's own tempo option counts from the next note on.
// RuntimeError 11 for a zero tempo or width that the shape divides by.
void ApplyPortamento(double s, double w, qint32 st, qint32 en, Notes n, float T);
void RemovePortamento(qint32 st, qint32 en, Notes n);
// normalize fits a note's curve into its length after the points are set.
void ApplyPointCount(int count, bool even, qint32 st, qint32 en, Notes n, float T,
                     const std::function<void(qint32& leng, QString& data, float& tempo)>& normalize);
// vbr empty removes VBR; notes of at most excludeTicks lose it.
void ApplyVibrato(const QString& vbr, qint32 excludeTicks, qint32 st, qint32 en, Notes n);

// Sets the shape of the segment ending at point p (1-based) to " srj"[index]; an all-empty list
// removes PBM.
void SetCurveShape(QString& data, int p, int index);

}  // namespace Mode2Model
