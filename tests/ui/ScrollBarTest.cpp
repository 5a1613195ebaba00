// The scroll bar's own value model: checked values, Change on every change, Scroll while dragging.
#include <gtest/gtest.h>

#include "../support/WidgetApp.h"
#include "RuntimeError.h"
#include "ScrollBar.h"

namespace {

// Number of times each signal has fired since the counts were last reset.
struct Counts {
    int change = 0;
    int scroll = 0;
};

class ScrollBarTest : public ::testing::Test {
protected:
    // The counters are connected before the range and value are set. The counts are then reset, so
    // each test starts at 0 with range -1..55 and value 23.
    void SetUp() override {
        WidgetApp::Ensure();
        QObject::connect(&bar, &ScrollBar::Change, [this] { ++counts.change; });
        QObject::connect(&bar, &ScrollBar::Scroll, [this] { ++counts.scroll; });
        bar.SetMin(-1);
        bar.SetMax(55);
        bar.SetValue(23);
        counts = {};
    }
    ScrollBar bar{Qt::Vertical};
    Counts counts;
};

// Returns the number of the RuntimeError that f throws, or 0 if f returns normally. Any other
// exception passes through.
int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.Number();
    }
    return 0;
}

TEST_F(ScrollBarTest, ValuesByCodeAreCheckedAndRaiseChangeOnlyWhenTheyChange) {
    const struct {
        int value;
        int error;
        int expectValue;
        int changes;
    } cases[] = {
        {23, 0, 23, 0},  // the same value: no event
        {-1, 0, -1, 1}, {55, 0, 55, 1}, {56, ErrInvalidProperty, 23, 0}, {-2, ErrInvalidProperty, 23, 0},
    };
    // Each case starts again from 23. Values outside -1..55, such as 56 or -2, throw
    // ErrInvalidProperty, leave the value at 23 and raise no Change.
    for (const auto& c : cases) {
        bar.SetValue(23);
        counts = {};
        EXPECT_EQ(ErrorOf([&] { bar.SetValue(c.value); }), c.error) << c.value;
        EXPECT_EQ(bar.Value(), c.expectValue) << c.value;
        EXPECT_EQ(bar.value(), c.expectValue) << "Qt's slider follows";
        EXPECT_EQ(counts.change, c.changes) << c.value;
    }
}

// SetMax(40) keeps 23. SetMin(30) pulls the value up to 30 and raises one Change. With Min 30
// above Max 10 or 0, 30 still lies between the ends and stays. SetMin(20) with Max 0 leaves 30
// outside the range, so the value moves to 20.
TEST_F(ScrollBarTest, MovingARangeEndPastTheValueMovesTheValue) {
    bar.SetMax(40);
    EXPECT_EQ(bar.Value(), 23);
    EXPECT_EQ(counts.change, 0);
    bar.SetMin(30);
    EXPECT_EQ(bar.Value(), 30);
    EXPECT_EQ(counts.change, 1);
    bar.SetMax(10);
    EXPECT_EQ(bar.Value(), 30) << "Min above Max: any value between them stands";
    bar.SetMax(0);
    EXPECT_EQ(bar.Value(), 30);
    bar.SetMin(20);
    EXPECT_EQ(bar.Value(), 20);
    EXPECT_EQ(counts.change, 2);
    // Out-of-range settings throw instead of being clamped: a Max of 40000 and a LargeChange of 0.
    EXPECT_EQ(ErrorOf([&] { bar.SetMax(40000); }), ErrInvalidProperty);
    EXPECT_EQ(ErrorOf([&] { bar.SetLargeChange(0); }), ErrInvalidProperty);
}

TEST_F(ScrollBarTest, UserStepsRaiseChangeAndThumbDragsRaiseScrollThenChange) {
    bar.SetLargeChange(12);
    // A page step adds LargeChange to the value: 23 + 12 = 35. It raises Change only, because the
    // thumb is not held down.
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar.Value(), 35);
    EXPECT_EQ(counts.change, 1);
    EXPECT_EQ(counts.scroll, 0);

    // While the thumb is down, each new position updates Value and raises Scroll. Change waits
    // until the thumb is let go, and then fires once.
    bar.setSliderDown(true);
    bar.setSliderPosition(40);
    bar.setSliderPosition(44);
    EXPECT_EQ(bar.Value(), 44);
    EXPECT_EQ(counts.scroll, 2);
    EXPECT_EQ(counts.change, 1);
    bar.setSliderDown(false);
    EXPECT_EQ(counts.change, 2) << "letting go of a moved thumb";
}

}  // namespace
