// The one-click tuning passes: vowel joining, pitch transitions and vibrato, with their choice tables.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace OmakasePasses {

// Joining: the joinable kana, the start of a joined note (ms, negative), the overlap (ms) and the
// intensity factor.
struct CombineParams {
    QString kana;
    float offset = 0, width = 0, factor = 0;
};

// Transitions: the width of a one-semitone glide and its growth per further semitone, the starts
// relative to the note boundary (ms), the shapes (true: cosine), which directions are on, and the
// modulation written into both notes of a glide.
struct PortamentoParams {
    float speedWidth = 0, widthPerSemitone = 0;
    float upStart = 0, upStartPerSemitone = 0, downStart = 0, downStartPerSemitone = 0;
    bool upCurve = false, downCurve = false;
    bool upper = true, down = true;
    qint16 modulation = 0;
};

// Vibrato: cycle (ms), depth (cents), length (% of the note's steady part).
struct VibratoParams {
    float cycle = 0, depth = 0, length = 0;
};

// The joinable-kana text: each checked caption followed by ",", then the free text.
QString KanaText(const QStringList& checkedCaptions, const QString& other);

// The preparations read the chosen options by their captions; a caption that is none of the table's
// leaves the group's values as they were.
void PrepareOmakaseCombine(CombineParams& params, const QString& kana, const QString& strengthCaption);
void PrepareOmakasePortamento(PortamentoParams& params, const QString& speedCaption,
                              const QString& risingTimingCaption, const QString& fallingTimingCaption,
                              bool risingCurve, bool fallingCurve);
void PrepareOmakaseVibrato(VibratoParams& params, const QString& speedCaption, const QString& depthCaption,
                           const QString& lengthCaption);

// Note i joined to the sung note before it when its lyric starts with a joinable kana.
void OmakaseCombineVowel(const CombineParams& params, float Tempo, qint32 i, const QList<qint32>& Notes,
                         const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas);
// The glide across the boundary between notes i - 1 and i (i >= 1); note i's point list is cleared first.
void OmakasePortamento(const PortamentoParams& params, float Tempo, qint32 i, const QList<qint32>& Notes,
                       const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas);
// A faded sine over note i's steady part; its phase is drawn from the shared sequence for every note.
void OmakaseVibrato(const VibratoParams& params, float Tempo, qint32 i, const QList<qint32>& Notes,
                    const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas);

// What one run does: the joining and vibrato passes only when switched on, transitions always.
struct RunParams {
    bool combine = true;
    CombineParams combineParams;
    PortamentoParams portamento;
    bool vibrato = true;
    VibratoParams vibratoParams;
};

// The three passes in turn over notes max(st, 0)..min(en, last) (transitions from note 1), on a copy
// of Datas that replaces it only when every pass succeeded.
void Run(const RunParams& params, float Tempo, qint32 st, qint32 en, const QList<qint32>& Notes,
         const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas);

// The one-semitone glide of a preview W × H twips wide: the points of its line, from the left edge
// to the right one (one unit is 4 ms and 15 twips).
QList<QPointF> CurvePreview(const PortamentoParams& params, bool rising, double W, double H);

}  // namespace OmakasePasses
