// The one widget application object of a test program that builds windows.
#pragma once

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

}  // namespace WidgetApp
