// The main window's menu shortcuts: each one on its item, no other item with one, none shared.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <map>
#include <string>

#include "RollFixture.h"

namespace {

class Form1MenusTest : public RollFixture {};

TEST_F(Form1MenusTest, EachShortcutSitsOnItsItemAndNoOther) {
    // The full list of expected shortcuts, in QKeySequence's portable text form. Any action not
    // listed here must have none.
    const std::map<QString, std::string> shortcuts = {
        {"mnOpen", "Ctrl+O"},        {"mnSave", "Ctrl+S"},       {"mnUndo", "Ctrl+Z"},
        {"mnCut", "Ctrl+X"},         {"mnCopy", "Ctrl+C"},       {"mnPaste", "Ctrl+V"},
        {"mnDelete", "Shift+Del"},   {"mnInsert", "Ctrl+R"},     {"mnNoteMerge", "Ctrl+U"},
        {"mnPropRange", "Ctrl+E"},   {"mnSelectAll", "Ctrl+A"},  {"mnSelectNotes", "Ctrl+W"},
        {"mnShowCurve", "F4"},       {"mnInsertFrom", "Ctrl+F"}, {"mnSearch", "F3"},
        {"mnSearchRev", "Shift+F3"}, {"mnNoteNext", "Ctrl+N"},   {"mnNoteBack", "Ctrl+B"},
        {"mnPitchEdit", "Ctrl+T"},   {"mnEnvEdit", "Ctrl+Y"},    {"mnPlayTemp", "F5"},
        {"mnPlayAgain", "Shift+F5"}, {"mnPauseTemp", "F6"},      {"mnStopTemp", "F7"},
        {"mnEditAlias", "Ctrl+G"},
    };
    for (const auto& [name, keys] : shortcuts) {
        auto* action = form->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        EXPECT_EQ(action->shortcut().toString().toStdString(), keys) << name.toStdString();
        // Each shortcut has window scope, so it fires wherever focus is inside the main window.
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut) << name.toStdString();
    }
    // Any other shortcut, or one given to two items (which Qt then runs on neither), shows here.
    std::map<QString, QString> owners;
    for (QAction* action : form->findChildren<QAction*>()) {
        if (action->shortcut().isEmpty()) continue;
        const QString name = action->objectName();
        EXPECT_TRUE(shortcuts.count(name))
            << name.toStdString() << " has " << action->shortcut().toString().toStdString();
        // The map is keyed by the shortcut's text. emplace fails for a second holder of the same
        // keys, and owner then names the first holder.
        const auto [owner, added] = owners.emplace(action->shortcut().toString(), name);
        EXPECT_TRUE(added) << name.toStdString() << " shares " << owner->first.toStdString() << " with "
                           << owner->second.toStdString();
    }
}

}  // namespace
