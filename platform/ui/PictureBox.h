// A picture box drawn in twips with the old toolkit's model: lines, boxes, text at the current point.
#pragma once

#include <QImage>
#include <QLineF>
#include <QList>
#include <QWidget>
#include <optional>

// Everything drawn goes into a persistent image that the widget shows, so a drawing stays until it
// is drawn over, as with AutoRedraw on. Colours are red + 256 * green + 65536 * blue.
class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    qint32 ForeColor() const { return foreColor_; }
    void SetForeColor(qint32 color) { foreColor_ = color; }
    // A new back colour clears the picture.
    qint32 BackColor() const { return backColor_; }
    void SetBackColor(qint32 color);
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on) { autoRedraw_ = on; }
    // Pen width in pixels.
    int DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(int pixels);
    double FontSize() const;
    void SetFontSize(double points);

    // Where the next Print starts and where the last line ended, in twips.
    double CurrentX = 0;
    double CurrentY = 0;

    // The inner size in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Clears to the back colour and moves the current point to the top left corner.
    void Cls();
    // Without a colour the fore colour is used. Each leaves the current point at (x2, y2).
    void Line(double x1, double y1, double x2, double y2, std::optional<qint32> color = std::nullopt);
    // Many lines in one colour at once (x1, y1, x2, y2 each), as Line draws them one by one.
    void Lines(const QList<QLineF>& lines, std::optional<qint32> color = std::nullopt);
    void Box(double x1, double y1, double x2, double y2, std::optional<qint32> color = std::nullopt);
    void FilledBox(double x1, double y1, double x2, double y2, std::optional<qint32> color = std::nullopt);
    void PSet(double x, double y, std::optional<qint32> color = std::nullopt);
    // Text with its top left at the current point, in the fore colour. A new line puts the current
    // point at the start of the next line; without one it stays after the text.
    void Print(const QString& text, bool newLine = true);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // The colour drawn at a point; -1 outside the picture.
    qint32 Point(double x, double y) const;

    const QImage& Image() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor ColorOr(std::optional<qint32> color) const;
    void Changed();
    // The image grows with the widget (a hidden widget gets no resize events).
    QImage& Surface() const;

    mutable QImage image_;
    qint32 foreColor_ = 0;
    qint32 backColor_ = 0xFFFFFF;
    bool autoRedraw_ = true;
    int drawWidth_ = 1;
};
