// A rectangle drawn over its parent, placed in twips that read back exactly (ghost boxes, handles).
#pragma once

#include <QWidget>

// Place it with Twips::Move and friends. It lets the mouse through to the picture below.
class Shape : public QWidget {
    Q_OBJECT

public:
    explicit Shape(QWidget* parent = nullptr);

    qint32 BorderColor() const { return borderColor_; }
    void SetBorderColor(qint32 color);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int pixels);
    // Without a fill the inside is transparent.
    bool Filled() const { return filled_; }
    qint32 FillColor() const { return fillColor_; }
    void SetFill(bool filled, qint32 color = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint32 borderColor_ = 0;
    int borderWidth_ = 1;
    bool filled_ = false;
    qint32 fillColor_ = 0;
};
