// Prompts for a program that must not wait for anyone, as when the session ends.
#pragma once

#include "Prompts.h"

class QDialog;

// Each message goes to standard error and gets the answer of a box closed without a button; input boxes
// and file dialogs are cancelled. Nothing is shown.
class UnattendedPrompts : public Prompts {
public:
    int MsgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> FileDialog(const FileDialogRequest& request) override;

    // A modal-dialog hook under which every dialog ends rejected, unseen, named on standard error.
    static void RejectDialog(QDialog& dialog);
};
