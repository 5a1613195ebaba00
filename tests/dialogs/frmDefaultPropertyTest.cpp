// The note defaults dialog: loading the flags setting, the live flags text, the number boxes and OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "../support/FormLayout.h"
#include "../support/WidgetApp.h"
#include "GlobalSettings.h"
#include "frmDefaultProperty.h"

namespace {

// Global settings are reset before and after each test, so defaults written by one test do not
// reach the next.
class frmDefaultPropertyTest : public testing::Test {
protected:
    void SetUp() override { GlobalSettings::ResetToStart(); }
    void TearDown() override { GlobalSettings::ResetToStart(); }

    // The flags setting must be in place before Form_Load, which reads it into the controls.
    void Load(const QString& flags) {
        GlobalSettings::App().DefaultFlags = flags;
        form.Form_Load();
    }
    frmDefaultProperty form;
};

// The flags text is built in the order B, N, g, Y, then the other flags. OK stores it, and a new
// form loads the same controls back from it.
TEST_F(frmDefaultPropertyTest, BuildsTheFlagsTextThatReloadsTheSame) {
    Load({});
    form.chkBre->setChecked(true);
    form.sldBre->setValue(40);
    form.chkNoFilter->setChecked(true);
    form.chkGFactor->setChecked(true);
    form.sldGFactor->setValue(-20);
    form.chkYFlag->setChecked(true);
    form.sldYFlag->setValue(80);
    form.txtOtherFlags->setText("H5");
    EXPECT_EQ(form.lblFlagResult->text(), "B40Ng-20Y80H5");
    EXPECT_EQ(form.chkGFactor->text(), "g-20");
    form.cmdOK->click();
    EXPECT_EQ(form.DialogResult, 1);
    EXPECT_EQ(GlobalSettings::App().DefaultFlags, "B40Ng-20Y80H5");
    frmDefaultProperty again;
    again.Form_Load();
    EXPECT_EQ(again.sldBre->value(), 40);
    EXPECT_EQ(again.sldGFactor->value(), -20);
    EXPECT_EQ(again.sldYFlag->value(), 80);
    EXPECT_TRUE(again.chkNoFilter->isChecked());
    EXPECT_EQ(again.txtOtherFlags->text(), "H5");
    EXPECT_EQ(again.lblFlagResult->text(), "B40Ng-20Y80H5");
}

struct LoadCase {
    const char* name;
    const char* flags;
    bool bre;
    int breValue;
    bool g;
    int gValue;
    const char* other;
};

class LoadTest : public frmDefaultPropertyTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, OpensOnTheSetting) {
    const LoadCase& c = GetParam();
    Load(c.flags);
    EXPECT_EQ(form.chkBre->isChecked(), c.bre);
    EXPECT_EQ(form.sldBre->isEnabled(), c.bre);
    EXPECT_EQ(form.sldBre->value(), c.breValue);
    EXPECT_EQ(form.chkGFactor->isChecked(), c.g);
    EXPECT_EQ(form.sldGFactor->value(), c.gValue);
    EXPECT_EQ(form.txtOtherFlags->text(), c.other);
}

// Lowercase b and uppercase G are not recognised and stay in the other-flags text. A B with no
// number gets 50, a g with no number gets 0, and values beyond the sliders are clamped to 100 and
// -100.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTest,
    testing::Values(LoadCase{"Empty", "", false, 50, false, 0, ""},
                    LoadCase{"LowerBAndUpperGStayOther", "bG5", false, 50, false, 0, "bG5"},
                    LoadCase{"BWithoutNumber", "Bg", true, 50, true, 0, ""},
                    LoadCase{"BeyondTheSlider", "B300g-999", true, 100, true, -100, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(frmDefaultPropertyTest, EveryCaptionShowsWhole) {
    Load({});
    EXPECT_EQ(FormLayout::CoveredLabels(form), QStringList{});
}

// Typed numbers take effect only on leaving the box: 250 is clamped to 200 and "abc" becomes 0.
// Clear empties the flags and brings the volume back to 100, which OK then stores.
TEST_F(frmDefaultPropertyTest, NumberBoxesTakeEffectOnLeavingAndClearResets) {
    Load("B10Y20");
    EXPECT_EQ(form.sldYFlag->value(), 20);
    EXPECT_FALSE(form.sldGFactor->isEnabled());
    form.txtVolume->setText("250");
    form.txtVolume_LostFocus();
    EXPECT_EQ(form.txtVolume->text(), "200");
    EXPECT_EQ(form.sldVolume->value(), 200);
    form.txtModulation->setText("abc");
    form.txtModulation_LostFocus();
    EXPECT_EQ(form.txtModulation->text(), "0");
    form.cmdClear->click();
    EXPECT_EQ(form.lblFlagResult->text(), "");
    form.cmdOK->click();
    EXPECT_EQ(GlobalSettings::App().DefaultVolume, 100);
    EXPECT_EQ(GlobalSettings::App().DefaultModulation, 0);
    EXPECT_EQ(GlobalSettings::App().DefaultFlags, "");
}

}  // namespace
