// Prompts that answer from a script and record every question, for tests.
#include "ScriptedPrompts.h"

#include <algorithm>

// Each queuing method appends to the one deque shared by all three kinds and returns the object,
// so answers can be chained.
ScriptedPrompts& ScriptedPrompts::Answer(int msgBoxAnswer) {
    answers_.push_back({Kind::MsgBox, msgBoxAnswer, std::nullopt});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::AnswerInput(std::optional<QString> text) {
    answers_.push_back({Kind::InputBox, 0, std::move(text)});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::AnswerFile(std::optional<QString> path, int filterIndex) {
    answers_.push_back({Kind::FileDialog, filterIndex, std::move(path)});
    return *this;
}

// Takes the first queued answer of this kind and skips the others, so each kind keeps its own
// order within the shared queue; with none of this kind queued, the queue is left as it is.
std::optional<ScriptedPrompts::Queued> ScriptedPrompts::Take(Kind kind) {
    const auto it =
        std::find_if(answers_.begin(), answers_.end(), [kind](const Queued& q) { return q.kind == kind; });
    if (it == answers_.end()) return std::nullopt;
    Queued taken = *it;
    answers_.erase(it);
    return taken;
}

int ScriptedPrompts::MsgBox(const QString& prompt, int style, const QString& title) {
    const auto answer = Take(Kind::MsgBox);
    // Every question is recorded, answered or not; with no answer queued, the box returns what
    // MsgBoxAnswer::OfClosing gives for the style.
    calls_.push_back({Kind::MsgBox, prompt, title, style, {}, {}, answer.has_value()});
    return answer ? answer->answer : MsgBoxAnswer::OfClosing(style);
}

std::optional<QString> ScriptedPrompts::InputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText) {
    const auto answer = Take(Kind::InputBox);
    calls_.push_back({Kind::InputBox, prompt, title, 0, defaultText, {}, answer.has_value()});
    return answer ? answer->text : std::nullopt;
}

std::optional<QString> ScriptedPrompts::FileDialog(const FileDialogRequest& request) {
    const auto answer = Take(Kind::FileDialog);
    // The dialog title fills both prompt and title, so Texts lists a file dialog by its title.
    calls_.push_back({Kind::FileDialog,
                      request.DialogTitle,
                      request.DialogTitle,
                      request.Flags,
                      {},
                      request,
                      answer.has_value()});
    if (!answer || !answer->text) return std::nullopt;
    // A queued filter index of 0 falls back to the request's FilterIndex, and the typed path is
    // then finished as a save dialog would finish it: "take" with pair "*.vos" and
    // AddFilterExtension on returns "take.vos".
    return request.WithFilterExtension(*answer->text, answer->answer ? answer->answer : request.FilterIndex);
}

QStringList ScriptedPrompts::Texts() const {
    QStringList out;
    for (const Call& c : calls_) out << c.prompt;
    return out;
}

// Counts only recorded calls whose scripted flag is false; answers left over in the queue show in
// Unused.
int ScriptedPrompts::Unscripted() const {
    return int(std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.scripted; }));
}

// Drops both queued answers and recorded calls, so a test can start over on the same object.
void ScriptedPrompts::Clear() {
    answers_.clear();
    calls_.clear();
}
