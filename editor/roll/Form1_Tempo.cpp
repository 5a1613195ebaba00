// The tempo commands of the main window: the song tempo box and a note's tempo option.
#include <QLineEdit>

#include "ErrorTrap.h"
#include "Form1.h"
#include "InputBoxDialog.h"
#include "NoteMan.h"
#include "PictureBox.h"
#include "TempoInput.h"

// The text the box starts with comes from TempoInput::SongTempoText, and AcceptSongTempo decides
// whether the edited text is taken; a cancelled box or an empty result leaves the song untouched.
void Form1::txtTempo_Click() {
    TrapErrors([this] {
        QString value = TempoInput::SongTempoText(Song.Tempo);
        QString caption = QStringLiteral("全体のテンポの変更");
        if (!InputBoxDialog::InputBox(value, this, caption)) return;
        const std::optional<float> v = TempoInput::AcceptSongTempo(value, Song.Tempo);
        if (!v) return;
        // The history keeps no song tempo: undo leaves it as set here.
        Song.Tempo = *v;
        DrawRollBackground();
        DrawNotes();
        const qint32 s = Song.SelStart;
        // The box shows the selected note's own tempo only when the selection is a note that also
        // has a drawn rectangle; otherwise it shows the song tempo.
        const bool onNote = s >= 0 && s < Song.NoteCount && size_t(s) < NoteRect.size();
        ShowTempo(onNote ? NoteRect[size_t(s)].Tempo : Song.Tempo);
        Song.SetModified(true);
    });
    // This sits outside TrapErrors, so focus returns to Picture2 after a cancel or a trapped error
    // as well.
    Picture2->setFocus();
}

void Form1::mnSetTempo_Click() {
    TrapErrors([this] {
        const qint32 t = TargetNote;
        Song.CheckNote(t);
        QString value = NoteMan::GetNoteOption(Song.Datas.at(t), QStringLiteral("tempo"));
        QString caption = QStringLiteral("テンポの設定");
        if (!InputBoxDialog::InputBox(value, this, caption)) return;
        const std::optional<QString> option = TempoInput::NoteTempoOption(value);
        if (!option) return;
        // The PROP line is taken before SetNoteOption, so the history pair holds the option as it
        // was and as it becomes.
        const QString before = Song.NoteHistoryLine(QStringLiteral("PROP"), t);
        // An empty option leaves the tempo box's text as it was.
        if (!option->isEmpty()) txtTempo->setText(*option);
        NoteMan::SetNoteOption(Song.Datas[t], QStringLiteral("tempo"), *option);
        Song.SetModified(true);
        Song.PushHistory(before, Song.NoteHistoryLine(QStringLiteral("PROP"), t), QStringLiteral("テンポの設定"));
        RedrawAll();
    });
}
