// The one widget application object of a test program that builds windows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

namespace WidgetApp {

inline void Ensure() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        static QApplication app(argc, argv);
    }
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override { Ensure(); }
};

// Made before the first test starts, so fixtures may hold widgets as members.
inline ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace WidgetApp
