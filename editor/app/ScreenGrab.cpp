// A screenshot of the running editor for automated checks: VOKO_GRAB_PNG names the picture file.
#include "ScreenGrab.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace ScreenGrab {

void ArmFromEnvironment(QWidget& window) {
    const QString path = qEnvironmentVariable("VOKO_GRAB_PNG");
    if (path.isEmpty()) return;
    QPointer<QWidget> target(&window);
    QTimer::singleShot(1500, &window, [target, path] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const bool saved = screen && screen->grabWindow(0).save(path, "PNG");
        if (!saved) std::fprintf(stderr, "could not save the screenshot to %s\n", qPrintable(path));
        if (target) target->close();
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

}  // namespace ScreenGrab
