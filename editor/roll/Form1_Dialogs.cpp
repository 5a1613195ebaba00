// The main window's settings, sound list and About commands, and what the dialogs reach of the other windows.
#include <QAction>
#include <QLineEdit>

#include "Dialog.h"
#include "DialogServices.h"
#include "ErrorTrap.h"
#include "FileBrowser.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "frmFromList.h"
#include "frmOptions.h"

// Registers how a dialog opens a folder in the file browser, so dialogs reach it only through
// DialogServices, then wires the three actions to their handlers.
void Form1::ConnectDialogHandlers() {
    DialogServices::SetOpenFolder([](const QString& folder) { FileBrowser::Current().OpenFolder(folder); });
    connect(mnOptions, &QAction::triggered, this, [this] { mnOptions_Click(); });
    connect(mnVersion, &QAction::triggered, this, [this] { mnVersion_Click(); });
    connect(mnInsertFrom, &QAction::triggered, this, [this] { mnInsertFrom_Click(); });
}

void Form1::mnOptions_Click() {
    TrapErrors([this] {
        frmOptions form(this);
        form.Form_Load();
        ModalDialogs::Exec(form);
    });
}

void Form1::mnVersion_Click() {
    TrapErrors([this] {
        Dialog box(windowIcon());
        ModalDialogs::Exec(box);
    });
}

// The folder is a local copy of the song's voice folder and the tone number starts at 0, so
// whatever the dialog does to these two does not change Song.VoiceDir.
void Form1::mnInsertFrom_Click() {
    TrapErrors([this] {
        QString folder = Song.VoiceDir;
        qint32 toneNum = 0;
        frmFromList::ShowDialog(folder, *this, toneNum);
    });
}

QString Form1::TempoBoxText() const { return txtTempo->text(); }
