// A main window built offscreen on a small song, with scripted prompts and input boxes answered by
// the test, for the roll's command tests.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "../support/EditorSandbox.h"
#include "../support/WidgetApp.h"
#include "Form1.h"
#include "InputBoxDialog.h"
#include "ModalDialogs.h"
#include "ScriptedPrompts.h"

struct RollNote {
    QString lyric;
    qint32 ticks;
    qint32 note = 60;
};

class RollFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sandbox.emplace(dir.path());
        form = std::make_unique<Form1>();
        form->Form_Load();
        prompts.Clear();
    }
    void TearDown() override {
        form.reset();
        sandbox.reset();
        Form1::UnloadCancelled = false;
    }

    SongModel& Song() { return form->Song; }
    // The notes appended as an unmodified song without history, the caret after the last note.
    void Build(const std::vector<RollNote>& notes) {
        for (const RollNote& n : notes) {
            qint32 at = Song().NoteCount;
            Song().InsertTone(at, n.ticks, n.lyric, n.note, false);
        }
        Song().ClearHistory();
        Song().SetModified(false);
        Select(Song().NoteCount, Song().NoteCount);
        form->RedrawAll();
    }
    void Select(qint32 start, qint32 end) {
        Song().SelStart = start;
        Song().SelEnd = end;
    }
    // Presses note i at (dx, dy) inside its box, moves the pointer by (mx, my) and releases there.
    void Drag(qint32 i, double dx, double dy, double mx, double my, int shift = 0) {
        const NoteRectRecord r = form->NoteRect.at(size_t(i));
        const double x = r.X + dx, y = r.Y + dy;
        form->Picture2_MouseDown(1, shift, x, y);
        form->Picture2_MouseMove(1, shift, x + mx, y + my);
        form->Picture2_MouseUp(1, shift, x + mx, y + my);
    }
    // Drags the right end of note i until the ghost stands for ticks at zoom 2.
    void Resize(qint32 i, qint32 ticks, int shift) {
        const NoteRectRecord r = form->NoteRect.at(size_t(i));
        const double dx = r.Width - 30;
        Drag(i, dx, 50, ticks / 2.0 + 15 - dx, 0, shift);
    }
    QStringList Words() { return Song().Words; }
    int Steps() { return Song().History.Position(); }
    QString LastLabel() { return Song().History.Label(Song().History.Position() - 1); }
    // Answers the next input boxes in order (nothing: cancel); asked records each caption and text.
    std::unique_ptr<ModalDialogs::ScopedHook> Answer(std::vector<std::optional<QString>> answers) {
        auto remaining = std::make_shared<std::vector<std::optional<QString>>>(std::move(answers));
        return std::make_unique<ModalDialogs::ScopedHook>([this, remaining](QDialog& dialog) {
            auto* box = qobject_cast<InputBoxDialog*>(&dialog);
            ASSERT_NE(box, nullptr);
            ASSERT_FALSE(remaining->empty());
            asked.push_back({box->windowTitle(), box->txtInput->text()});
            const std::optional<QString> answer = remaining->front();
            remaining->erase(remaining->begin());
            if (!answer) return box->CancelButton_Click();
            box->txtInput->setText(*answer);
            box->OKButton_Click();
        });
    }
    // The starting texts of the input boxes asked so far.
    QStringList AskedTexts() const {
        QStringList texts;
        for (const auto& [caption, text] : asked) texts << text;
        return texts;
    }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
    std::unique_ptr<Form1> form;
    std::vector<std::pair<QString, QString>> asked;
};
