// Stands in for the user of one modal dialog, and fails the test when that dialog never opened.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <functional>

#include "ModalDialogs.h"

// While it lives, each modal dialog goes to act as a Dialog; at its end exactly one must have opened,
// so checks inside act cannot pass by never running.
template <typename Dialog>
class DialogUser {
public:
    explicit DialogUser(std::function<void(Dialog&)> act)
        : act_(std::move(act)), hook_([this](QDialog& dialog) {
              ++openings_;
              auto* form = qobject_cast<Dialog*>(&dialog);
              ASSERT_NE(form, nullptr) << "another dialog opened: " << dialog.metaObject()->className();
              act_(*form);
          }) {}
    ~DialogUser() {
        EXPECT_EQ(openings_, 1) << Dialog::staticMetaObject.className() << " opened " << openings_
                                << " times";
    }
    DialogUser(const DialogUser&) = delete;
    DialogUser& operator=(const DialogUser&) = delete;

private:
    int openings_ = 0;
    std::function<void(Dialog&)> act_;
    ModalDialogs::ScopedHook hook_;
};
