// The oto entry editor's view without widgets: the entry's values in samples, the screen geometry, the
// handle release rules, zoom and scroll range, and the drawing of the view as a list of shapes in twips.
#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

// One shape of a drawing, in twips; colours are red + 256 * green + 65536 * blue.
struct DrawOp {
    enum class Kind { FilledBox, Box, Line, Text };
    Kind kind = Kind::Line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    qint32 color = 0;
    QString text;  // a text's top left corner is (x1, y1), drawn in color
};

class OtoView {
public:
    // The five values, in this order everywhere (the row's columns 2 to 6, the handles 0 to 4).
    enum Value { Offset, Consonant, Blank, Pre, Overlap, ValueCount };

    static constexpr double kRate = 44100;
    static constexpr qint32 kBandColor = 192 + 256 * 192 + 65536 * 255;
    static constexpr qint32 kConsonantColor = 255 + 256 * 192 + 65536 * 255;
    static constexpr qint32 kWhite = 0xFFFFFF;
    static constexpr qint32 kPastEndColor = 192 + 256 * 192 + 65536 * 192;
    static constexpr qint32 kRed = 255;
    static constexpr qint32 kGreen = 256 * 255;
    static constexpr qint32 kWaveColor = 0 + 256 * 128 + 65536 * 255;
    static constexpr qint32 kPitchColor = 255 + 256 * 128;

    // ---- The loaded entry ----
    QString FileName;          // the caption; empty when the sample was not found
    std::array<double, ValueCount> Values{};  // samples at 44100 Hz
    QList<qint16> Samples;
    QList<double> Pitch{0};    // log2(frequency / average) per table frame, 0 without pitch
    qint16 Channels = 0;
    bool OneValuePerFrame = false;  // AIFF samples hold the first channel only
    double R = 1;              // 44100 / the sample's rate
    double L = 0;              // the sample's length in samples at 44100 Hz

    // ---- The view ----
    double Z = 2;   // samples per twip
    double S = 0;   // horizontal scroll in twips
    double W = 0;   // inner width
    double H = 0;   // inner height
    double Y0 = 0;  // centre line

    // Loads the sample at path and its table, and the values from the row's millisecond texts.
    // A missing sample empties FileName and keeps everything else; a header of rate 0 keeps the
    // values. A table whose average is 0 or below raises RuntimeError 11. True when the values were
    // loaded.
    bool LoadEntry(const QString& path, const std::array<QString, ValueCount>& texts);

    double X(double v) const { return v / Z - S; }
    double E() const { return L / Z - S; }
    // Where each value's line lies on screen.
    double ValueX(int value) const;

    // Stores the value the handle at left (its left edge, in twips) stands for.
    void Release(int handle, double left);
    // Whole milliseconds, halves up.
    static QString MsText(double v);
    // The millisecond number written for v.
    static double Ms(double v);

    void ZoomIn();
    void ZoomOut();
    // The scroll bar's maximum for the view (0 when the sample fits) and its large change.
    int ScrollMax() const;
    std::optional<int> LargeChange() const;
    // The first scroll value of an opening: the offset about 600 twips from the left edge.
    int FirstScrollValue() const;

    QList<DrawOp> DrawOtoView() const;
    void DrawWaveAndPitch(QList<DrawOp>& ops) const;
};
