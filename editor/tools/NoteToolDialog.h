// A preset-keeping note tool dialog whose run hands the settings of its controls to the tool's pass.
#pragma once

#include <QList>
#include <QStringList>

#include "ToolPresetDialog.h"

// Form reads its settings with ReadParams() and names the pass that uses them as Form::Pass.
template <typename Form>
class NoteToolDialog : public ToolPresetDialog {
public:
    // Shows the dialog over owner; after "実行" runs the pass on notes st..en of the arrays at Tempo.
    // True when it ran. An error leaves the arrays as they were and is passed on.
    static bool ShowDialog(float& Tempo, qint32 st, qint32 en, QList<qint32>& Notes, QList<qint32>& Lengs,
                           QStringList& Words, QStringList& Datas, QWidget* owner) {
        Form form(owner);
        return form.RunModal(
            [&] { Form::Pass(form.ReadParams(), Tempo, st, en, Notes, Lengs, Words, Datas); });
    }

protected:
    using ToolPresetDialog::ToolPresetDialog;
};
