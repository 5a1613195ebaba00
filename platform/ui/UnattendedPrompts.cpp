// Prompts for a program that must not wait for anyone: messages to standard error, no answers.
#include "UnattendedPrompts.h"

#include <QDialog>
#include <cstdio>

namespace {

void Report(const QString& what, const QString& text) {
    std::fprintf(stderr, "voko: %s: %s\n", what.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

}  // namespace

int UnattendedPrompts::MsgBox(const QString& prompt, int style, const QString& title) {
    Report(title.isEmpty() ? QStringLiteral("VOKO") : title, prompt);
    return MsgBoxAnswer::OfClosing(style);
}

std::optional<QString> UnattendedPrompts::InputBox(const QString& prompt, const QString& title,
                                                   const QString&) {
    Report(title, prompt + QStringLiteral(" (cancelled)"));
    return std::nullopt;
}

std::optional<QString> UnattendedPrompts::FileDialog(const FileDialogRequest& request) {
    Report(request.DialogTitle, QStringLiteral("(cancelled)"));
    return std::nullopt;
}

void UnattendedPrompts::RejectDialog(QDialog& dialog) {
    // Left unshown, the dialog ends rejected without running any handler of its own.
    Report(dialog.windowTitle(), QStringLiteral("(cancelled)"));
}
