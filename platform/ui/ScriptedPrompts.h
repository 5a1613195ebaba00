// Prompts that answer from a script and record every question, for tests.
#pragma once

#include <QStringList>
#include <deque>
#include <vector>

#include "Prompts.h"

class ScriptedPrompts : public Prompts {
public:
    enum class Kind { MsgBox, InputBox, FileDialog };

    struct Call {
        Kind kind = Kind::MsgBox;
        QString prompt;  // the dialog title for a file dialog
        QString title;
        int style = 0;
        QString defaultText;
        FileDialogRequest file;
        bool scripted = true;  // false: no answer of this kind was queued, the cancel answer was given
    };

    // Answers are used in the order queued, each by the next question of its kind.
    ScriptedPrompts& Answer(int msgBoxAnswer);
    ScriptedPrompts& AnswerInput(std::optional<QString> text);
    // path as typed; filterIndex the pair chosen (0: the one the dialog preselected).
    ScriptedPrompts& AnswerFile(std::optional<QString> path, int filterIndex = 0);

    int MsgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> FileDialog(const FileDialogRequest& request) override;

    const std::vector<Call>& Calls() const { return calls_; }
    // The prompt texts of the calls, in order.
    QStringList Texts() const;
    // Questions that found no queued answer, and queued answers never asked for.
    int Unscripted() const;
    int Unused() const { return int(answers_.size()); }
    void Clear();

private:
    struct Queued {
        Kind kind = Kind::MsgBox;
        int answer = 0;  // the message box answer, or a file dialog's chosen pair
        std::optional<QString> text;
    };
    std::optional<Queued> Take(Kind kind);

    std::deque<Queued> answers_;
    std::vector<Call> calls_;
};
