// Paints a drawing list on a picture box, runs of lines in one colour at once.
#include "DrawOpPainter.h"

#include <QLine>

#include "PictureBox.h"
#include "Twips.h"

namespace DrawOpPainter {

namespace {

// A run of lines in one colour, in pixels. Connected lines that stay in one pixel column are merged
// into one vertical line over the rows they cover, which sets the same pixels: a dense waveform
// crosses many rows per column, and this keeps it to about one line per column.
class LineRun {
public:
    void Add(const QLineF& twips) {
        const QLine l(Twips::ToPixels(twips.x1()), Twips::ToPixels(twips.y1()), Twips::ToPixels(twips.x2()),
                      Twips::ToPixels(twips.y2()));
        if (l.x1() == l.x2() && open_ && l.p1() == end_ && l.x1() == column_) {
            top_ = std::min(top_, std::min(l.y1(), l.y2()));
            bottom_ = std::max(bottom_, std::max(l.y1(), l.y2()));
            end_ = l.p2();
            return;
        }
        Close();
        if (l.x1() == l.x2()) {
            open_ = true;
            column_ = l.x1();
            top_ = std::min(l.y1(), l.y2());
            bottom_ = std::max(l.y1(), l.y2());
            end_ = l.p2();
        } else {
            lines_.append(l);
        }
        last_ = twips.p2();
    }

    void Paint(PictureBox& picture, qint32 color) {
        Close();
        if (lines_.isEmpty()) return;
        QList<QLineF> twips;
        twips.reserve(lines_.size());
        for (const QLine& l : lines_)
            twips.append(QLineF(l.x1() * 15.0, l.y1() * 15.0, l.x2() * 15.0, l.y2() * 15.0));
        picture.Lines(twips, color);
        // The current point ends where the last line of the list ended, as drawing them one by one would.
        picture.CurrentX = last_.x();
        picture.CurrentY = last_.y();
        lines_.clear();
    }

    bool Empty() const { return lines_.isEmpty() && !open_; }

private:
    void Close() {
        if (!open_) return;
        lines_.append(QLine(column_, top_, column_, bottom_));
        open_ = false;
    }

    QList<QLine> lines_;
    bool open_ = false;
    int column_ = 0, top_ = 0, bottom_ = 0;
    QPoint end_;
    QPointF last_;
};

}  // namespace

void Paint(PictureBox& picture, const QList<DrawOp>& ops) {
    LineRun run;
    qint32 runColor = 0;
    const auto flush = [&] { run.Paint(picture, runColor); };
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Kind::Line) {
            if (!run.Empty() && op.color != runColor) flush();
            runColor = op.color;
            run.Add(QLineF(op.x1, op.y1, op.x2, op.y2));
            continue;
        }
        flush();
        if (op.kind == DrawOp::Kind::FilledBox) {
            picture.FilledBox(op.x1, op.y1, op.x2, op.y2, op.color);
        } else if (op.kind == DrawOp::Kind::Box) {
            picture.Box(op.x1, op.y1, op.x2, op.y2, op.color);
        } else {
            picture.SetForeColor(op.color);
            picture.CurrentX = op.x1;
            picture.CurrentY = op.y1;
            picture.Print(op.text, false);
        }
    }
    flush();
}

}  // namespace DrawOpPainter
