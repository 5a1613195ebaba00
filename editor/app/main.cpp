// The editor program: loading the main window is the start, unloading it the end.
#include <unistd.h>

#include <QApplication>
#include <QStringList>
#include <QThread>
#include <cstdio>

#include "Form1.h"
#include "ModalState.h"
#include "QtCatalogue.h"
#include "ScreenGrab.h"
#include "TermSignal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("voko"));
    QtCatalogue::InstallJapanese(&app);
    // The command line's whole text is the arguments joined by single spaces.
    const QString commandLine = QApplication::arguments().mid(1).join(u' ');
    Form1 form(commandLine);
    // Logout, shutdown, kill or a closed terminal: the shut-down runs without questions. Arriving
    // inside a modal window or a wait (the start-up's own question included), it never goes back into
    // them: the program ends right after it.
    const TermSignal ending([&form](int) {
        if (!form.ShutDownWithoutQuestions()) return;
        if (ModalState::Active() || QThread::currentThread()->loopLevel() != 1) {
            std::fflush(nullptr);
            _exit(0);
        }
        // As at a normal end, the window goes before the program.
        form.close();
        QCoreApplication::exit(0);
    });
    form.Form_Load();
    form.show();
    ScreenGrab::ArmFromEnvironment(form);
    return app.exec();
}
