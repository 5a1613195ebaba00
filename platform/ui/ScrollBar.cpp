// A scroll bar with the old toolkit's value model: its own Min, Max and Value, checked, with Change.
#include "ScrollBar.h"

#include <algorithm>

#include "RuntimeError.h"

namespace {

// Bounds are the signed 16-bit range; anything outside it is refused with ErrInvalidProperty.
void RequireShort(int v) {
    if (v < -32768 || v > 32767) throw RuntimeError(ErrInvalidProperty);
}

}  // namespace

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    Sync();
    // Sync's own setValue also fires valueChanged; syncing_ keeps that echo from being taken as a
    // user's move and raising Change twice.
    connect(this, &QAbstractSlider::valueChanged, this, [this](int v) {
        if (!syncing_) TakeUserValue(v);
    });
    // The value at press is kept so that a drag ending where it began raises no Change.
    connect(this, &QAbstractSlider::sliderPressed, this, [this] { valueAtPress_ = value_; });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        if (value_ != valueAtPress_) emit Change();
    });
}

void ScrollBar::SetMin(int min) {
    RequireShort(min);
    min_ = min;
    Sync();
    // The value is clamped into the new range whichever way it runs: with Min 0, Max 100 and Value
    // 80, SetMin(120) gives the range 100..120, so Value becomes 100 and Store raises Change.
    Store(std::clamp(value_, std::min(min_, max_), std::max(min_, max_)));
}

void ScrollBar::SetMax(int max) {
    RequireShort(max);
    max_ = max;
    Sync();
    Store(std::clamp(value_, std::min(min_, max_), std::max(min_, max_)));
}

void ScrollBar::SetValue(int value) {
    // Unlike SetMin and SetMax, this refuses an out-of-range value rather than clamping it; the
    // range is taken low to high, so a reversed bar accepts the same values.
    if (value < std::min(min_, max_) || value > std::max(min_, max_)) throw RuntimeError(ErrInvalidProperty);
    Store(value);
}

void ScrollBar::SetSmallChange(int step) {
    if (step < 1 || step > 32767) throw RuntimeError(ErrInvalidProperty);
    smallChange_ = step;
    Sync();
}

void ScrollBar::SetLargeChange(int step) {
    if (step < 1 || step > 32767) throw RuntimeError(ErrInvalidProperty);
    largeChange_ = step;
    Sync();
}

void ScrollBar::Store(int value) {
    // Storing the current value again raises no Change.
    if (value == value_) return;
    value_ = value;
    Sync();
    emit Change();
}

// Qt's slider runs low to high; a bar whose Min lies above its Max shows the values mirrored.
void ScrollBar::Sync() {
    // setRange can clamp Qt's value and fire valueChanged too; the flag stays on through setValue,
    // so none of these echoes reach TakeUserValue.
    syncing_ = true;
    setRange(std::min(min_, max_), std::max(min_, max_));
    setInvertedAppearance(min_ > max_);
    setInvertedControls(min_ > max_);
    setSingleStep(smallChange_);
    setPageStep(largeChange_);
    setValue(value_);
    syncing_ = false;
}

void ScrollBar::TakeUserValue(int value) {
    if (value == value_) return;
    value_ = value;
    // While the thumb is held, each move raises only Scroll; the closing Change comes from the
    // release handler.
    if (isSliderDown()) {
        emit Scroll();
    } else {
        emit Change();
    }
}
