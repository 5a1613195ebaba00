// The main window's MIDI toggles, what its MIDI input does, and the roll following time code or clock.
#include <QCheckBox>
#include <functional>

#include "ErrorTrap.h"
#include "Form1.h"
#include "GlobalSettings.h"
#include "Module1.h"
#include "MsgBoxStyle.h"
#include "Prompts.h"
#include "Twips.h"
#include "frmOptions.h"
#include "modMIDI.h"

namespace {

// Turns the UTF-16 literals used for captions, tips and messages into QStrings.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// Opens the device the setting name names; a missing name or a failed open is said and unchecks the box.
bool OpenOrWarn(QCheckBox* box, QString& name, const char16_t* notSet, const char16_t* failed,
                const std::function<int(QString&)>& open) {
    // An empty device name picks the notSet message and a non-zero result from open picks the
    // failed one. Otherwise there is no message and the result is true. open receives the name by
    // reference.
    const char16_t* warning = name.isEmpty() ? notSet : open(name) != 0 ? failed : nullptr;
    if (!warning) return true;
    Prompts::Current().MsgBox(Text(warning), MsgBoxStyle::Exclamation | MsgBoxStyle::OkOnly, {});
    // Unchecking fires the box's toggled handler, so its off branch runs. For chkMidiCnn, for
    // example, that closes MIDI input and disables the boxes that depend on it.
    box->setChecked(false);
    return false;
}

}  // namespace

void Form1::BuildMidiControls() {
    // Each toggle has no keyboard focus, so clicking it leaves the keys going to the roll. All
    // toggles share a top of 45 and a height of 330 twips.
    const auto toggle = [this](const char* name, const char16_t* caption, const char16_t* tip, double left,
                               double width) {
        auto* c = new QCheckBox(Text(caption), Client);
        c->setObjectName(QString::fromLatin1(name));
        c->setToolTip(Text(tip));
        c->setFocusPolicy(Qt::NoFocus);
        // Toggle buttons: pressed while on.
        c->setStyleSheet(
            QStringLiteral("QCheckBox { border: 1px solid gray; padding: 0 4px; spacing: 0; }"
                           "QCheckBox::indicator { width: 0; height: 0; }"
                           "QCheckBox:checked { background: #b0b0b0; }"
                           "QCheckBox:disabled { color: #a0a0a0; border-color: #c8c8c8; }"));
        Twips::Move(*c, left, 45, width, 330);
        return c;
    };
    // After the cross-fade buttons, which end at 11430.
    chkMidiCnn = toggle("chkMidiCnn", u"IN", u"MIDI IN 接続", 11535, 450);
    // Each box starts where the previous one ends: 11535+450=11985, 11985+450=12435,
    // 12435+660=13095.
    chkMidiIn = toggle("chkMidiIn", u"♪", u"MIDI音符入力", 11985, 450);
    chkSyncScroll = toggle("chkSyncScroll", u"Sync", u"Auto Scroll with MTC or MIDI Clock", 12435, 660);
    chkMidiMon = toggle("chkMidiMon", u"OUT", u"MIDI OUT モニタ", 13095, 600);
    // Note input and sync scrolling stay disabled until MIDI input opens; chkMidiCnn_Click enables
    // them.
    chkMidiIn->setEnabled(false);
    chkSyncScroll->setEnabled(false);
}

void Form1::ConnectMidiHandlers() {
    // Code that changes a box runs its handler as a click does.
    connect(chkMidiCnn, &QCheckBox::toggled, this, [this] { chkMidiCnn_Click(); });
    connect(chkMidiIn, &QCheckBox::toggled, this, [this] { chkMidiIn_Click(); });
    connect(chkSyncScroll, &QCheckBox::toggled, this, [this] { chkSyncScroll_Click(); });
    connect(chkMidiMon, &QCheckBox::toggled, this, [this] { chkMidiMon_Click(); });
    // The Midi object reaches the window and the MIDI layer only through these callbacks. A
    // received note is inserted with an empty word at that note number.
    Midi.SetPorts({
        .InsertNote =
            [this](qint32 noteNumber) {
                QString word;
                InsertTonePub(word, noteNumber, 0, false);
            },
        .OutputOpen = [] { return modMIDI::MidiOutOpen(); },
        .SendShort = [](quint32 message) { modMIDI::SendShortMsg(message); },
        .SendLong = [](const QByteArray& bytes) { modMIDI::SendLongMsg(bytes); },
        .PlaySound = [](const QString& file) { Module1::PlaySoundAsync(Module1::GetShortPath(file)); },
        .NoteSelectAndScroll = [this](qint32 index) { NoteSelectAndScroll(index); },
    });
    frmOptions::SetDeviceListers(&modMIDI::ListMidiInDevices, &modMIDI::ListMidiOutDevices);
}

void Form1::chkMidiCnn_Click() {
    // Turning the box on opens the input with a callback into OnMidiInMessage; a failure unchecks
    // the box and stops here. Turning it off closes the input and disables the boxes that depend
    // on it.
    TrapErrors([this] {
        if (chkMidiCnn->isChecked()) {
            const auto open = [this](QString& name) {
                return modMIDI::OpenMidiIn(name, [this](qint32 message, quint32 param, const QByteArray& data) {
                    OnMidiInMessage(message, param, data);
                });
            };
            if (!OpenOrWarn(chkMidiCnn, GlobalSettings::App().MidiInDevName, u"MIDI入力が設定されていません。",
                            u"MIDI入力デバイスのオープンに失敗しました。", open)) {
                return;
            }
            chkMidiIn->setEnabled(true);
            chkSyncScroll->setEnabled(true);
        } else {
            modMIDI::CloseMidiIn();
            chkMidiIn->setEnabled(false);
            // Sync is unchecked before it is disabled, so its handler clears MidiSyncFollow.
            if (chkSyncScroll->isChecked()) chkSyncScroll->setChecked(false);
            chkSyncScroll->setEnabled(false);
        }
    });
}

// Midi reads this flag when deciding whether incoming notes are inserted.
void Form1::chkMidiIn_Click() { Midi.MidiNoteInput = chkMidiIn->isChecked(); }

void Form1::chkSyncScroll_Click() { Midi.MidiSyncFollow = chkSyncScroll->isChecked(); }

void Form1::chkMidiMon_Click() {
    TrapErrors([this] {
        if (chkMidiMon->isChecked()) {
            // The result is not needed here: a failed open has already unchecked the box, and that
            // ran the close branch.
            OpenOrWarn(chkMidiMon, GlobalSettings::App().MidiOutDevName, u"MIDI出力が設定されていません。",
                       u"MIDI出力デバイスのオープンに失敗しました。", &modMIDI::OpenMidiOut);
        } else {
            modMIDI::CloseMidiOut();
        }
    });
}

void Form1::OnMidiInMessage(qint32 message, quint32 param, const QByteArray& data) {
    // It runs from the event loop: nothing may pass out of it.
    IgnoreErrors([&] { Midi.OnMidiInMessage(message, param, data); });
}

void Form1::NoteSelectAndScroll(qint32 index) {
    // The background is redrawn only when the note had to be scrolled into view; the selection
    // then becomes that single note.
    if (NoteToInSideWindow(index)) DrawRollBackground();
    Song.SelStart = index;
    Song.SelEnd = index;
    DrawNotes(QStringLiteral("nobomb"));
}
