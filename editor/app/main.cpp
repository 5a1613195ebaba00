// The editor program: loading the main window is the start, unloading it the end.
#include <QApplication>
#include <QStringList>

#include "Form1.h"
#include "QtCatalogue.h"
#include "ScreenGrab.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("voko"));
    QtCatalogue::InstallJapanese(&app);
    // The command line's whole text is the arguments joined by single spaces.
    const QString commandLine = QApplication::arguments().mid(1).join(u' ');
    Form1 form(commandLine);
    form.Form_Load();
    form.show();
    ScreenGrab::ArmFromEnvironment(form);
    return app.exec();
}
