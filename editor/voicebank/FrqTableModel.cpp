// The frequency table editor's table without widgets: the frames, the key and its box rule, the edits,
// the scroll range and the graph as a list of shapes in twips.
#include "FrqTableModel.h"

#include <cmath>

#include "Conventions.h"
#include "NoteConv.h"

namespace {

// Packs red into the low byte, green into the next and blue into the third, so Rgb(255, 0, 0) is
// 255 and Rgb(0, 0, 255) is 16711680.
constexpr qint32 Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

QString Decimals(double v) { return Conventions::Format(v, QStringLiteral("0.00000000")); }

// y of a fractional note number in the graph.
double NoteY(double n) { return 4005 - 75 * (n - 6); }

}  // namespace

// The table is read into locals first, so a failed read leaves Header, Data and Key as they were.
// On success the key starts at the header's average frequency.
bool FrqTableModel::Load(const QString& samplePath) {
    FrqHeader header;
    QList<double> data;
    if (!SampleFiles::ReadFrqTable(header, data, samplePath)) return false;
    Header = header;
    Data = data;
    Key = header.averageFreq;
    return true;
}

QString FrqTableModel::FormatFrequency(double v) { return v == kNoPitch ? QStringLiteral("----") : Decimals(v); }

// With empty Data, LastFrame is 0 because −1 / 2 truncates to 0. Lines then holds one line for
// Frequency(0), which Data.value gives as 0.
QStringList FrqTableModel::Lines() const {
    QStringList lines;
    for (int k = 0; k <= LastFrame(); ++k) lines << FormatFrequency(Frequency(k));
    return lines;
}

QString FrqTableModel::Apply(Edit edit, const QList<int>& frames) {
    QString last;
    for (int k : frames) {
        // Frames outside the table are skipped. Changed is still set below even when every listed
        // frame was skipped.
        if (k < 0 || 2 * k >= Data.size()) continue;
        double& f = Data[2 * k];
        double v = f;
        switch (edit) {
            case Edit::Times2: v = f * 2; break;
            case Edit::Times3: v = f * 3; break;
            case Edit::Half: v = f / 2; break;
            case Edit::Third: v = f / 3; break;
            case Edit::NoPitch: v = kNoPitch; break;
        }
        // For example, 1e308 times 3 overflows to infinity, so that frame keeps its value. last
        // still shows that unchanged frame.
        if (std::isfinite(v)) f = v;
        last = edit == Edit::NoPitch ? QString() : FormatFrequency(f);
    }
    Changed = true;
    return last;
}

bool FrqTableModel::StraightLine(int first, int last) {
    // A gap under 2 leaves no frame strictly between the two ends. The check 2 * last >=
    // Data.size() makes sure the last frame exists.
    if (first < 0 || last - first < 2 || 2 * last >= Data.size()) return false;
    // For example, with first = 2 at 100 and last = 5 at 130, d is 10, so frames 3 and 4 become
    // 110 and 120. An end frame at kNoPitch takes part with its value 55.
    const double b = Frequency(first), d = (Frequency(last) - b) / (last - first);
    for (int i = first + 1; i < last; ++i) Data[2 * i] = b + (i - first) * d;
    Changed = true;
    return true;
}

bool FrqTableModel::SetFrame(int frame, const QString& text) {
    double v = 0;
    // !(v > 0) also rejects NaN, and isfinite rejects infinity. A typed 55 equals kNoPitch and
    // then shows as "----".
    if (frame < 0 || 2 * frame >= Data.size() || !Conventions::TryStrict(text, v) || !(v > 0) || !std::isfinite(v))
        return false;
    Data[2 * frame] = v;
    Changed = true;
    return true;
}

std::optional<double> FrqTableModel::KeyMean(const QList<int>& frames, const QStringList& lines) const {
    double sum = 0;
    int count = 0;
    for (int k : frames) {
        // Frames are skipped by their shown text, not by their value. A frame past the end of
        // lines gets "" from lines.value and still counts.
        if (lines.value(k) == u"----" || 2 * k >= Data.size()) continue;
        sum += Frequency(k);
        ++count;
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

QString FrqTableModel::KeyBoxText(const QString& text) {
    double v = 0;
    if (!Conventions::TryStrict(text, v) || !(v > 0) || !std::isfinite(v)) return Decimals(Key);
    // The same value keeps the text exactly as typed: "440" stays "440" rather than
    // "440.00000000", and Changed is not set.
    if (v == Key) return text;
    const QString shown = Decimals(v);
    // The key is read back from the rounded text, so Key always equals what the box shows.
    Key = Conventions::Val(shown);
    Changed = true;
    return shown;
}

QString FrqTableModel::TakeKeyForWrite(const QString& boxText) {
    // A box still showing the header's average leaves the header alone. No path here sets Changed.
    if (boxText == FormatFrequency(Header.averageFreq)) return boxText;
    const double x = Conventions::Val(boxText);
    if (x == 0) return FormatFrequency(Header.averageFreq);
    Header.averageFreq = x;
    Key = x;
    return boxText;
}

int FrqTableModel::ScrollMax(double width) const {
    // Each frame is 60 twips wide, and 4920 twips of the width are not frame columns. For example,
    // a width of 10920 shows 100 frames, so a LastFrame of 250 gives a maximum of 150, clamped to
    // 0..32767.
    const float visible = float((width - 4920) / 60);
    const double a = Conventions::RoundHalfEven(LastFrame() - double(visible));
    return a <= 0 ? 0 : int(std::min(a, 32767.0));
}

int FrqTableModel::LargeChange(double width) const {
    // A width of 4920 or less gives 0 or a negative count, so the large change is at least 1.
    return std::max(1, int(Conventions::RoundHalfEven(float((width - 4920) / 60))));
}

QList<DrawOp> FrqTableModel::DrawFrqGraph(double W, double H, int v, const QList<bool>& selected) const {
    QList<DrawOp> ops;
    // The graph area starts at x = 4800, so no width of 4800 or less leaves room for it.
    if (W <= 4800) return ops;
    const qint32 red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
    const auto line = [&](double x1, double y1, double x2, double y2, qint32 color) {
        ops.append({DrawOp::Kind::Line, x1, y1, x2, y2, color, {}});
    };
    ops.append({DrawOp::Kind::FilledBox, 4680, 120, W - 120, H - 180, Rgb(255, 255, 255), {}});
    for (double t = 0.0; t <= 5.0; t += 0.1) {
        // 10335.9375 is 60 twips times 44100 / 256 frames per second, so t counts seconds and a
        // line falls every 0.1 s. The lines shift 60 twips left per scrolled frame.
        const float x = float(t * 10335.9375 - 60.0 * v);
        if (x >= 0) line(x + 4800, 120, x + 4800, 120 + 4005, Rgb(0, 255, 255));
    }
    for (int i = 0; i <= 51; ++i) {
        // Each note is 75 twips high, starting from note 6 at y = 4005, so this matches NoteY. The
        // octave lines at i = 6, 18, 30 and 42 are labelled with notes 12, 24, 36 and 48.
        const double y = 4005 - 75 * i;
        const bool octave = i == 6 || i == 18 || i == 30 || i == 42;
        line(4800, y, W - 120, y, octave ? Rgb(192, 192, 192) : Rgb(224, 224, 224));
        if (octave)
            ops.append({DrawOp::Kind::Text, 4680, 3910.0 - 75 * i, 0, 0, Rgb(128, 128, 128), NoteConv::NoteNumberToName(i + 6)});
    }
    // A frequency of 0 or below has no note: the drawing step stops there, as each step may fail alone.
    try {
        const double n = NoteConv::FreqToNoteNumberExact(Key);
        line(4680, NoteY(n), W - 120, NoteY(n), red);
    } catch (...) {
    }
    try {
        double previousF = 0, previousN = 0;
        bool previousSelected = false;
        for (int k = 0; k <= LastFrame(); ++k) {
            const double f = Frequency(k), a = Data.value(2 * k + 1);
            const double c = double(k - v) * 60;
            const bool isSelected = selected.value(k);
            // n is computed before the visibility test. A frequency of 0 or below, even left of
            // the view, therefore ends the frame loop, and later frames draw nothing.
            const double n = NoteConv::FreqToNoteNumberExact(f);
            if (k >= v) {
                // Amplitudes of 300 and above draw a bar rising a / 20 twips from y = 4020. For
                // example, a = 2000 gives a bar 100 twips tall.
                if (a >= 300) ops.append({DrawOp::Kind::FilledBox, c + 4845, 4020, c + 4875, 4020 - a / 20, Rgb(0, 255, 0), {}});
                if (f != kNoPitch)
                    ops.append({DrawOp::Kind::Box, c + 4845, NoteY(n) - 15, c + 4875, NoteY(n) + 15, isSelected ? red : blue, {}});
                // c + 4800 is the previous frame's box centre, since (k − 1 − v) * 60 + 4860
                // equals c + 4800. The previous values are kept even for frames left of the view,
                // so the first visible frame still joins its left neighbour.
                if (k >= 1 && f != kNoPitch && previousF != kNoPitch)
                    line(c + 4800, NoteY(previousN), c + 4860, NoteY(n), isSelected || previousSelected ? red : blue);
            }
            previousF = f;
            previousN = n;
            previousSelected = isSelected;
        }
    } catch (...) {
    }
    const qint32 face = Rgb(240, 240, 240);
    // These two boxes are drawn last, so they cover anything that reached the top 120 twips or ran
    // right of W − 120, such as high notes and time lines past the edge.
    ops.append({DrawOp::Kind::FilledBox, 4800, 0, W, 120, face, {}});
    ops.append({DrawOp::Kind::FilledBox, W - 120, 120, W, H - 180, face, {}});
    return ops;
}
