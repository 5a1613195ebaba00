// A straight line drawn over its parent; its end points are twips that read back exactly.
#pragma once

#include <QWidget>

class LineControl : public QWidget {
    Q_OBJECT

public:
    explicit LineControl(QWidget* parent = nullptr);

    double X1() const { return x1_; }
    double Y1() const { return y1_; }
    double X2() const { return x2_; }
    double Y2() const { return y2_; }
    void SetX1(double v);
    void SetY1(double v);
    void SetX2(double v);
    void SetY2(double v);
    void SetPoints(double x1, double y1, double x2, double y2);

    qint32 BorderColor() const { return borderColor_; }
    void SetBorderColor(qint32 color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();

    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    qint32 borderColor_ = 0;
};
