// The real message boxes, input boxes and file dialogs, run through the modal-dialog hook.
#pragma once

#include <QStringList>

#include "Prompts.h"

class QtPrompts : public Prompts {
public:
    int MsgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> FileDialog(const FileDialogRequest& request) override;

    // "desc|*.a;*.b|..." as Qt name filters: "desc (*.a *.b)", one per pair.
    static QStringList NameFilters(const QString& filter);
};
