// The song the main window owns: note arrays, selection, project fields, note clipboard, undo history.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "EditHistory.h"
#include "NoteClipboard.h"
#include "SongServices.h"
#include "SongState.h"

class WindowHost;

class SongModel {
public:
    // The host must outlive the model; without services no voice bank values are copied and no
    // cache is deleted.
    explicit SongModel(WindowHost& host, SongServices* services = nullptr);
    void SetServices(SongServices* services);

    // Song arrays: Words holds NoteCount elements; the other three hold NoteCount, or one spare
    // element (0, 0, "") while the song is empty.
    QList<qint32> Notes{0};
    QList<qint32> Lengs{0};
    QStringList Words;
    QStringList Datas{QString()};
    qint32 NoteCount = 0;
    // Selection, either order; both equal to NoteCount is the caret after the last note.
    qint32 SelStart = 0;
    qint32 SelEnd = 0;

    QString ProjectName;
    QString ProjectPath;
    QString VoiceDir;
    QString OutFile;
    QString CacheDir;
    QString Tool1;
    QString Tool2;
    QString Flags;
    float Tempo = 120.0f;
    bool Modified = false;
    qint32 DefaultLength = 1920;
    // The instance's work folder; the recovery file lives there.
    QString TempFolder;

    NoteClipboard Clipboard;
    EditHistory History;

    // RuntimeError 9 unless index names a note (0..NoteCount - 1).
    void CheckNote(qint32 index) const;

    // Empties the song and puts the caret at 0.
    void ClearSong();
    SongState Snapshot() const;
    void Restore(const SongState& state);

    // The tempo in effect at a note: the project tempo overridden by each "tempo" option up to it.
    float GetTempo(int Index) const;

    // Inserts one note with the defaults of the settings; an index beyond the song is lowered to
    // NoteCount (also in the caller's variable). On an error the song is unchanged; InsertTone
    // reports it and returns false, InsertToneOrRaise passes it on.
    bool InsertTone(qint32& index, qint32 length, const QString& lyric, qint32 note, bool redraw);
    void InsertToneOrRaise(qint32& index, qint32 length, const QString& lyric, qint32 note, bool redraw);

    // Removes notes from..to (from = to + 1 removes nothing) and repairs the selection.
    bool DeleteNotes(qint32 from, qint32 to, bool redraw);
    void DeleteNotesOrRaise(qint32 from, qint32 to, bool redraw);

    // The undo and redo lines of one change.
    struct HistoryLines {
        QString undo, redo;
    };
    // Removes notes from..to whose time the note before them takes. Their last tempo change goes on
    // to the note after them unless that one has its own, so every later note keeps its tempo; the
    // lines put back and redo both.
    HistoryLines AbsorbNotes(qint32 from, qint32 to, bool redraw);
    // The ticks the element before `from` takes on when it absorbs elements from..to: their ticks, or,
    // for those sung at another tempo than it, as many as last as long at its tempo (in multiples of 4,
    // all a song script keeps), so the notes after keep their times.
    qint64 AbsorbedTicks(qint32 from, qint32 to) const;
    // The length the element before `from` has once it absorbs elements from..to: NoteTooLong when a song
    // script could not keep it, TooLong when the song would then run past the roll.
    qint32 AbsorbingLength(qint32 from, qint32 to) const;

    // Enters one note at the caret (or with Rep replaces the caret note's lyric) as one undo step.
    void InsertTonePub(QString& word, qint32 note, qint32 leng, bool Rep);

    // The model side of the Copy and Delete commands. CopySelection fills the note clipboard and
    // gives the text for the system clipboard; false when nothing is selected (clipboard emptied).
    bool CopySelection(QString& clipboardText);
    void DeleteSelection();
    // Lyrics in the form the lyric entry line reads them back.
    static QString ClipboardLyricText(const QStringList& lyrics);

    // Sets a note's lyric and, by the settings, its voice bank pre-utterance and overlap.
    void SetLyric(qint32 Index, const QString& Lyric);
    // Takes the next lyric off the lyric entry line, with the records that restore the line.
    QString TakeNextLyric(QString& RedoRecord, QString& UndoRecord);
    // Moves the selected notes by Delta semitones within 0..83; errors are reported here.
    void TransposeNotes(qint16 Delta, bool NoHistory);

    void PushHistory(const QString& undo, const QString& redo, const QString& label);
    void Undo();
    void Redo();
    // Applies the lines of one undo or redo text; on an error the song is put back as it was and
    // the error is passed on.
    void ApplyHistoryRecord(const QString& text);
    void SetModified(bool flag);
    QString NoteHistoryLine(const QString& kind, qint32 index) const;
    // The same line for note index of other arrays, e.g. a copy a command works on.
    static QString HistoryLine(const QString& kind, qint32 index, const QList<qint32>& Lengs,
                               const QStringList& Words, const QList<qint32>& Notes, const QStringList& Datas);
    QString NoteHistoryLines(const QString& kind, qint32 first, qint32 last) const;
    void ClearHistory();
    void AutoSaveRecovery();
    // AutoSaveRecovery's write, raising its errors (nothing is written without a work folder).
    void WriteRecoveryFile();
    QString RecoveryFilePath() const;

    void RedrawAll();

private:
    std::optional<QString> VoicePreOverlap(qint32 note, const QString& lyric);
    QString NewNoteRecord(qint32 index, qint32 length, const QString& lyric, qint32 note,
                          const std::optional<QString>& preOverlap) const;
    void InsertSlot(qint32& index, qint32 length, const QString& lyric, qint32 note, const QString& record);
    void RemoveNotes(qint32 from, qint32 to);
    void Transpose(qint32 delta, bool noHistory);
    // Moves the history position and applies the step's text; an error leaves both as they were.
    void StepTo(int position, const QString& text);
    void ShowUndoMenu();
    void ShowRedoMenu();

    WindowHost& host_;
    SongServices plainServices_;
    SongServices* services_;
};
