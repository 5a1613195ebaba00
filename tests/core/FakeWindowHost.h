// A window host for song model tests: records what the model asks of the window.
#pragma once

#include <QString>
#include <QStringList>
#include <map>

#include "WindowHost.h"

struct MenuState {
    QString caption;
    bool enabled = false;
};

// Every host call is recorded in a public field or answered from one, so a test presets answer,
// lyricLine or mode2 and checks the counters and maps afterwards.
class FakeWindowHost : public WindowHost {
public:
    // Only the prompt is kept; flags and title are ignored and every box returns the preset
    // answer.
    int MsgBox(const QString& prompt, int, const QString&) override {
        messages.append(prompt);
        return answer;
    }
    void Redraw() override { ++redraws; }
    void UpdateTitle() override { ++titleUpdates; }
    void SetEditMenu(EditMenuItem item, const std::optional<QString>& caption, bool enabled) override {
        MenuState& m = menus[item];
        // Without a caption the earlier one stays and only the enabled flag changes.
        if (caption) m.caption = *caption;
        m.enabled = enabled;
    }
    QString LyricLine() const override { return lyricLine; }
    void SetLyricLine(const QString& text) override { lyricLine = text; }
    void SetTempoText(const QString& text) override { tempoText = text; }
    void ResizeNoteRects(int count) override { noteRects = count; }
    bool Mode2Checked() const override { return mode2; }
    void SetVoiceFileFlag(int index, qint16 flag) override {
        // A flag past the current count grows noteRects to cover that index.
        if (index >= noteRects) noteRects = index + 1;
        voiceFileFlags[index] = flag;
    }

    QStringList messages;
    int answer = MsgBoxAnswer::Ok;
    int redraws = 0;
    int titleUpdates = 0;
    std::map<EditMenuItem, MenuState> menus;
    QString lyricLine;
    QString tempoText;
    int noteRects = 1;
    bool mode2 = false;
    std::map<int, qint16> voiceFileFlags;
};
