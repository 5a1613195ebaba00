// The frequency table editor's table without widgets: the frames, the key and its box rule, the edits,
// the scroll range and the graph as a list of shapes in twips.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "OtoView.h"
#include "SampleFiles.h"

class FrqTableModel {
public:
    enum class Edit { Times2, Times3, Half, Third, NoPitch };

    static constexpr double kNoPitch = 55.0;

    FrqHeader Header;
    QList<double> Data;  // frequency of frame k at 2k, its amplitude at 2k + 1
    double Key = 0;
    bool Changed = false;

    // False (nothing changed) when the sample's table cannot be read.
    bool Load(const QString& samplePath);

    // "----" for a frame without pitch, else eight decimals.
    static QString FormatFrequency(double v);
    QStringList Lines() const;
    int LastFrame() const { return int((Data.size() - 1) / 2); }
    double Frequency(int frame) const { return Data.value(2 * frame); }

    // Applies the edit to the frames and returns the text of the last one changed ("" after NoPitch).
    // A product that would not be a finite number leaves its frame as it was. Sets Changed.
    QString Apply(Edit edit, const QList<int>& frames);
    // The frames strictly between first and last on the straight line between their values; false
    // (nothing changed) when they are less than two apart.
    bool StraightLine(int first, int last);
    // Sets a frame from a typed text; false for a text that is no number above 0.
    bool SetFrame(int frame, const QString& text);
    // The mean of the listed frames whose line is not "----"; nothing when there is none.
    std::optional<double> KeyMean(const QList<int>& frames, const QStringList& lines) const;

    // The key box rule: the text the box ends with after the user typed text. A number above 0 that
    // differs from the key becomes the key, rounded to eight decimals (Changed is set); anything else
    // brings the key's text back.
    QString KeyBoxText(const QString& text);
    // What "書き込む" takes from the key box before writing: the header's average and the key from a
    // value that is not 0; returns the text the box is to show.
    QString TakeKeyForWrite(const QString& boxText);

    // The scroll bar's maximum (0 when everything fits) and large change for an inner width.
    int ScrollMax(double width) const;
    int LargeChange(double width) const;

    // The graph for the inner size, the first visible frame and the lines' selection.
    QList<DrawOp> DrawFrqGraph(double width, double height, int firstFrame, const QList<bool>& selected) const;
};
