// A check box whose caption wraps onto further lines within its width instead of running past its edge.
#pragma once

#include <QCheckBox>

class WrapCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit WrapCheckBox(const QString& text, QWidget* parent = nullptr);

    // The height the caption needs at the box's width: what a layout check compares with the real one.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The caption is part of the box: a click on any of its lines toggles it.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QRect TextRect(int width, int height) const;
};
