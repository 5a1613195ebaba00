// The error convention of command handlers: trap run-time errors unless DebugMode is on.
#pragma once

#include <QString>
#include <functional>

// Runs body. A RuntimeError (or any other exception) shows its description in an OK-only message box
// titled title and returns false. With DebugMode on the error text goes to stderr and the program ends,
// as an untrapped error would. Returns true when body completed.
bool TrapErrors(const std::function<void()>& body, const QString& title = QStringLiteral("予期せぬエラー"));

// For handlers that go on after a failing step: an error is passed over silently and false returned.
// With DebugMode on it ends the program like TrapErrors.
bool IgnoreErrors(const std::function<void()>& body);

// Passes over any error whatever DebugMode says, for the steps that run before error handling is set
// up and the clean-up that must never stop. Returns false when body failed.
bool SkipErrors(const std::function<void()>& body);

namespace ErrorTrap {

// How a trapped error reaches the user; the window layer installs its message box here.
using MessageSink = std::function<void(const QString& text, const QString& title)>;
// An empty sink restores the default, which writes "title: text" to stderr.
void SetMessageSink(MessageSink sink);
void ShowError(const QString& text, const QString& title);
// The description of the exception being handled (call inside a catch block).
QString CurrentDescription();

}  // namespace ErrorTrap
