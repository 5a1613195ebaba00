// Drawing in twips into the picture box's lasting image, and places kept exactly in twips.
#include <gtest/gtest.h>

#include <QImage>

#include "../support/WidgetApp.h"
#include "LineControl.h"
#include "PictureBox.h"
#include "RuntimeError.h"
#include "Shape.h"
#include "Twips.h"
#include "VbColor.h"

namespace {

// The colours are written in VbColor's encoding, the same encoding Point returns.
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kRed = VbColor::Rgb(255, 0, 0);
constexpr qint32 kBlue = VbColor::Rgb(0, 0, 255);

class PictureBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetApp::Ensure();
        // At 15 twips per pixel, 3000 x 1500 twips is 200 x 100 pixels.
        Twips::Move(pic, 0, 0, 3000, 1500);  // 200 x 100 pixels
        pic.SetBackColor(kWhite);
    }
    // How many pixels of the colour lie in the twip rectangle.
    int Count(qint32 color, double x1, double y1, double x2, double y2) const {
        // Twip bounds become pixels inclusive at both ends, and each pixel is probed at its twip
        // origin.
        int n = 0;
        for (int y = Twips::ToPixels(y1); y <= Twips::ToPixels(y2); ++y)
            for (int x = Twips::ToPixels(x1); x <= Twips::ToPixels(x2); ++x)
                if (pic.Point(x * 15.0, y * 15.0) == color) ++n;
        return n;
    }
    PictureBox pic;
};

TEST_F(PictureBoxTest, LinesAndBoxesLandOnTheirTwipsAndMoveTheCurrentPoint) {
    pic.SetForeColor(kBlue);
    pic.Line(150, 300, 1500, 300);
    EXPECT_EQ(pic.Point(150, 300), kBlue);
    EXPECT_EQ(pic.Point(1500, 300), kBlue);
    EXPECT_EQ(pic.Point(1500, 315), kWhite);
    EXPECT_EQ(Count(kBlue, 0, 300, 3000, 300), 91);  // pixels 10 to 100
    EXPECT_EQ(pic.CurrentX, 1500);
    EXPECT_EQ(pic.CurrentY, 300);

    pic.FilledBox(1560, 600, 1710, 750, kRed);  // 11 x 11 pixels
    EXPECT_EQ(Count(kRed, 1500, 540, 1800, 800), 121);
    // Box draws only the outline: 11 x 11 pixels less the 9 x 9 inside gives 121 - 81 = 40.
    pic.Box(2100, 600, 2250, 750, kRed);
    EXPECT_EQ(Count(kRed, 2040, 540, 2340, 800), 40) << "the outline only";
    EXPECT_EQ(pic.Point(2175, 675), kWhite);
    // Twip 3000 is pixel 200, one past the last column, so Point reads -1.
    EXPECT_EQ(pic.Point(3000, 0), -1);
}

TEST_F(PictureBoxTest, PrintWritesAtTheCurrentPointAndAdvancesIt) {
    pic.SetFontSize(9);
    pic.CurrentX = 1050;
    pic.CurrentY = 150;
    // Height and width are measured before Print, so the advance of CurrentX can be checked
    // against them.
    const double h = pic.TextHeight("C4");
    const double w = pic.TextWidth("C4");
    ASSERT_GT(h, 0);
    pic.Print("C4", false);
    EXPECT_EQ(pic.CurrentX, 1050 + w);
    EXPECT_EQ(pic.CurrentY, 150);
    EXPECT_GT(Count(0, 1050, 150, 1050 + w, 150 + h), 0) << "text in the fore colour";
    EXPECT_EQ(Count(0, 0, 0, 1000, 1500), 0) << "nothing left of the current point";
    // Without false, Print ends the line: CurrentX goes back to 0 and CurrentY moves down by one
    // text height.
    pic.Print("x");
    EXPECT_EQ(pic.CurrentX, 0);
    EXPECT_EQ(pic.CurrentY, 150 + h);
}

TEST_F(PictureBoxTest, TheDrawingLastsThroughRepaintsAndGrowingUntilCleared) {
    pic.FilledBox(0, 0, 300, 300, kRed);
    // Widening to 6000 twips keeps the drawn box, and grab, which repaints the widget, still shows
    // it.
    Twips::SetWidth(pic, 6000);
    EXPECT_EQ(pic.Point(150, 150), kRed);
    EXPECT_EQ(pic.Point(4500, 150), kWhite) << "new room shows the back colour";
    const QImage shown = pic.grab().toImage();
    EXPECT_EQ(VbColor::FromQColor(shown.pixelColor(5, 5)), kRed);

    pic.CurrentX = 99;
    // A new back colour clears the image and sets CurrentX back to 0.
    pic.SetBackColor(kBlue);
    EXPECT_EQ(pic.Point(150, 150), kBlue) << "a new back colour clears";
    EXPECT_EQ(pic.CurrentX, 0);
}

// A box stretched far past any screen (a window dragged or stored at 20000 pixels) keeps its picture
// bounded, so a resize never asks for gigabytes; what it shows within the picture is unchanged, and
// beyond it the back colour.
TEST_F(PictureBoxTest, APictureFarLargerThanAnyScreenStaysBounded) {
    pic.FilledBox(0, 0, 300, 300, kRed);
    pic.resize(20000, 20000);
    pic.Line(0, 1500, 20000 * 15.0, 1500, kBlue);
    // The stored image is held between 3840 x 2160 and 8192 per side. Beyond it Point reads -1 and
    // the widget shows the back colour, even though the line was drawn to 300000 twips.
    const QSize size = pic.Image().size();
    EXPECT_LE(size.width(), 8192);
    EXPECT_LE(size.height(), 8192);
    EXPECT_GE(size.width(), 3840) << "a 4K screen is still drawn whole";
    EXPECT_GE(size.height(), 2160);
    EXPECT_EQ(pic.Point(150, 150), kRed);
    EXPECT_EQ(pic.Point(3000 * 15.0, 1500), kBlue);
    EXPECT_EQ(pic.Point(15000 * 15.0, 1500), -1) << "past the picture";
    EXPECT_EQ(VbColor::FromQColor(pic.grab(QRect(0, 0, 10, 10)).toImage().pixelColor(5, 5)), kRed);
    EXPECT_EQ(VbColor::FromQColor(pic.grab(QRect(15000, 90, 10, 20)).toImage().pixelColor(5, 10)), kWhite);
}

// Twips keeps the exact values it was given: 1563 is 104.2 pixels yet reads back 1563. The
// widget's geometry is rounded: 104.2 to 104, 52.5 to 53, 16.07 to 16, and 14.
TEST(TwipsTest, PlacesReadBackExactlyAsSetUntilMovedByPixels) {
    WidgetApp::Ensure();
    Shape ghost;
    Twips::Move(ghost, 1563, 787.5, 241, 210);
    EXPECT_EQ(Twips::Left(ghost), 1563);
    EXPECT_EQ(Twips::Top(ghost), 787.5);
    EXPECT_EQ(Twips::Width(ghost), 241);
    EXPECT_EQ(Twips::Height(ghost), 210);
    EXPECT_EQ(ghost.geometry(), QRect(104, 53, 16, 14));

    // Moving by pixels replaces the stored left with 50 x 15 = 750. Pixel 53 still matches, so the
    // top keeps 787.5.
    ghost.move(50, 53);
    EXPECT_EQ(Twips::Left(ghost), 750) << "placed by pixels, read by pixels";
    EXPECT_EQ(Twips::Top(ghost), 787.5);

    // A negative width throws RuntimeError and leaves the stored width at 241.
    EXPECT_THROW(Twips::SetWidth(ghost, -15), RuntimeError);
    EXPECT_EQ(Twips::Width(ghost), 241);

    LineControl marker;
    marker.SetPoints(1001, 210, 1001, 4000);
    EXPECT_EQ(marker.X1(), 1001);
    // A vertical line from 210 to 4000 twips covers pixels 14 to 267 inclusive, a height of 254
    // and a width of 1. Twip 1001 rounds to pixel 67.
    EXPECT_EQ(marker.geometry(), QRect(67, 14, 1, 254));
}

}  // namespace
