// The one widget application object of a test program that builds windows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace WidgetApp {

inline std::unique_ptr<QApplication>& Instance() {
    static std::unique_ptr<QApplication> app;
    return app;
}

inline void Ensure() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) Instance() = std::make_unique<QApplication>(argc, argv);
}

// Made before the first test starts, so fixtures may hold widgets as members, and ended after the
// last one, before the program's exit tears down what the application still uses.
class Environment : public ::testing::Environment {
public:
    void SetUp() override { Ensure(); }
    void TearDown() override { Instance().reset(); }
};

inline ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace WidgetApp
