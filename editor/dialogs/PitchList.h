// The pitch editor's points: their spacing, timing on the sample's time line, and the pitch list text they come from and go back to.
#pragma once

#include <QList>
#include <QString>

// What the sample reading tells the point list; an unreadable sample leaves the defaults.
struct PitchSampleFormat {
    qint32 SampleRate = 44100;
    qint16 ChannelCount = 1;
    qint32 DataSize = 2;
    qint16 BlockAlign = 2;
};

// The note's timing values in milliseconds.
struct PitchNoteTiming {
    qint32 pOffset = 0;
    qint32 pFixed = 0;
    qint32 pTail = 0;
    qint32 pLength = 0;
    qint16 Offset2 = 0;
    qint32 ovr = 0;
    float stp = 0;
};

class PitchList {
public:
    // Values in tenths of a semitone; never shrinks while the editor is open.
    QList<float> PitchPoints;
    qint32 LastPoint = 0;
    float PointStep = 256;
    bool IsOldData = false;
    float ListTempo = 120;

    qint32 SampleRate = 44100;
    qint16 ChannelCount = 1;
    qint32 SampleFrames = 1;
    // Twips at zoom 1, counted from the start of the sample file.
    float TwipsPerSecond = 0;
    float OffsetX = 0;
    float ConsonantX = 0;
    float PreX = 0;
    float StpX = 0;
    float LengthX = 0;
    float NextOverlapX = 0;
    double RequiredX = 0;

    // An empty list, or a first item holding "Q" or "P", is spaced by the tempo.
    static bool IsTempoSpaced(const QString& pitches);

    // frqFrames: the frame count of the sample's frequency table, 0 without one. A zero tempo or
    // sample rate raises a RuntimeError before anything is set.
    void Open(float pTempo, const QString& pitches, const PitchSampleFormat& format, qint32 frqFrames,
              const PitchNoteTiming& timing);

    // The list text OK writes: compact gives whole cents, else cents cut to two decimals.
    QString Save(bool compact) const;

    // Point i's place on the time line (twips at zoom 1), with the old form's stretch after the consonant.
    double PointT(qint32 i) const;

    // The old-data box: switches the layout form and the number of laid-out points.
    void SetOldData(bool old);

    // Grows the array so that element i exists, keeping the values.
    void EnsurePoint(qint32 i);
    qint32 LastElement() const { return qint32(PitchPoints.size()) - 1; }

    // A point's text as its marker shows it.
    static QString PointText(float value);
};
