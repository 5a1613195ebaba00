// A scroll bar with the old toolkit's value model: its own Min, Max and Value, checked, with Change.
#pragma once

#include <QScrollBar>

// Setting Value by code raises Change like a user's change; a value outside Min..Max is refused with
// RuntimeError 380 instead of being clamped. Moving Min or Max past the value moves the value (and
// raises Change). Dragging the thumb raises Scroll while it moves and Change when it is let go.
// Min may be above Max (the bar then runs the other way).
class ScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Value() const { return value_; }
    int SmallChange() const { return smallChange_; }
    int LargeChange() const { return largeChange_; }
    // Values outside the 16-bit range are refused with RuntimeError 380.
    void SetMin(int min);
    void SetMax(int max);
    void SetValue(int value);
    void SetSmallChange(int step);
    void SetLargeChange(int step);

signals:
    void Change();
    void Scroll();

private:
    void TakeUserValue(int value);
    void Sync();
    void Store(int value);

    int min_ = 0;
    int max_ = 32767;
    int value_ = 0;
    int smallChange_ = 1;
    int largeChange_ = 1;
    int valueAtPress_ = 0;
    bool syncing_ = false;
};
