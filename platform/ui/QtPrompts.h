// The real message boxes, input boxes and file dialogs, run through the modal-dialog hook.
#pragma once

#include <QStringList>
#include <memory>

#include "Prompts.h"

class QFileDialog;
class QWidget;

class QtPrompts : public Prompts {
public:
    int MsgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> FileDialog(const FileDialogRequest& request) override;

    // "desc|*.a;*.b|..." as Qt name filters: "desc (*.a *.b)", one per pair; a description that ends in
    // its own patterns ("desc(*.a)") is kept as it is.
    static QStringList NameFilters(const QString& filter);
    // The file dialog of a request, set up but not shown.
    static std::unique_ptr<QFileDialog> BuildFileDialog(const FileDialogRequest& request);
    // The window a message box or dialog is centred over: the modal dialog on top, else the active
    // window, else the program's visible main window.
    static QWidget* Owner();
};
