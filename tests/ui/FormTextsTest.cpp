// Captions and tool tips set on Qt forms by control name.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "../support/WidgetApp.h"
#include "FormTexts.h"

namespace {

class FormTextsTest : public ::testing::Test {
protected:
    // WidgetApp::Ensure runs once before any test of the suite, ahead of building the form widget.
    static void SetUpTestSuite() { WidgetApp::Ensure(); }
    // A control of the form with that object name.
    template <typename T, typename Parent = QWidget>
    T* Add(const char* name, Parent* parent = nullptr) {
        // Each control is parented to the form, or to the given parent, so Qt deletes it along
        // with the form. An action gets its menu as a parent.
        auto* control = new T(parent ? static_cast<QWidget*>(parent) : &form);  // owned by the form
        control->setObjectName(name);
        return control;
    }
    QWidget form;
};

// An empty control name targets the form itself. Caption goes to the window title, text, group
// title, menu title or action text depending on the kind of control, and ToolTipText goes to the
// tool tip. Each call reports success.
TEST_F(FormTextsTest, SetsEachKindOfControlsCaptionAndToolTip) {
    auto* button = Add<QPushButton>("cmdOK");
    auto* label = Add<QLabel>("Label1");
    auto* frame = Add<QGroupBox>("Frame1");
    auto* menu = Add<QMenu>("mnFile");
    auto* action = Add<QAction>("mnSave", menu);
    const struct {
        QString control, property, value;
        std::function<QString()> read;
    } cases[] = {
        {"", "Caption", "Main", [&] { return form.windowTitle(); }},
        {"cmdOK", "Caption", "OK", [&] { return button->text(); }},
        {"cmdOK", "ToolTipText", "Go", [&] { return button->toolTip(); }},
        {"Label1", "Caption", "Tempo", [&] { return label->text(); }},
        {"Frame1", "Caption", "Options", [&] { return frame->title(); }},
        {"mnFile", "Caption", "&File", [&] { return menu->title(); }},
        {"mnSave", "Caption", "&Save", [&] { return action->text(); }},
        {"mnSave", "ToolTipText", "Save the song", [&] { return action->toolTip(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.control + "." + c.property).toStdString());
        EXPECT_TRUE(FormTexts::Apply(&form, c.control, c.property, c.value));
        EXPECT_EQ(c.read(), c.value);
    }
}

TEST_F(FormTextsTest, PassesOverWhatTheFormDoesNotHave) {
    auto* text = Add<QLineEdit>("txtTempo");
    text->setText("120.00");
    const struct {
        QString control, property;
    } cases[] = {
        {"txtTempo", "Caption"},
        {"nothing", "Caption"},
        {"txtTempo", "Text"},
        {"", "ToolTipText"},
    };
    // Apply returns false for a caption on a line edit, an unknown control, an unknown property
    // and a form tool tip. The line edit's text and the form's tool tip stay as they were.
    for (const auto& c : cases) EXPECT_FALSE(FormTexts::Apply(&form, c.control, c.property, "x"));
    EXPECT_EQ(text->text(), "120.00");
    EXPECT_EQ(form.toolTip(), "");
}

}  // namespace
