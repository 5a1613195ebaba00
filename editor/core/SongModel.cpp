// The song the main window owns: note arrays, selection, project fields, note clipboard, undo history.
#include "SongModel.h"

#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "ErrorTrap.h"
#include "GlobalSettings.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SongLength.h"
#include "SongScript.h"
#include "WindowHost.h"

namespace {

// Separates the lines of one history text. ApplyHistoryRecord splits on it, so no field inside a
// line may contain it.
const QString kCrLf = QStringLiteral("\r\n");
// A lyric that begins with one of these characters counts as a vowel start when
// ExcludeVowelOnSetParam is set in VoicePreOverlap.
const QString kVowelStarts = QStringLiteral("あいうえおをん");
const QString kUndoCaption = QStringLiteral("元に戻す(&U)");
const QString kRedoCaption = QStringLiteral("やり直す(&Y)");
// Each history line is padded with empty fields, or cut, to this many TAB fields before it is
// read, so f[1]..f[4] always exist.
constexpr int kHistoryFields = 11;
// Transpose clamps every note into 0..83.
constexpr qint32 kHighestNote = 83;
// Lengths are entered in steps of this many ticks; a note never gets shorter than one step, since
// the song script cannot hold a length below 4 ticks.
constexpr qint32 kLengthStep = 120;

// A whole number in a history line: the leading number, rounded half to even.
qint32 Num(const QString& text) { return Conventions::CLng(Conventions::Val(text)); }

QString Tabbed(const QStringList& parts) { return parts.join(u'\t'); }

// Throws ErrSubscript unless index is in 0..count-1. With NoteCount as count, this also rejects
// the placeholder slot that an empty song keeps.
void RequireNote(qint32 index, qint32 count) {
    if (index < 0 || index >= count) throw RuntimeError(ErrSubscript);
}

// True when NoteMan::MoraLength, counted from position 0, covers the whole lyric. Such lyrics go
// into the clipboard text without quotes.
bool IsOneMora(const QString& lyric) {
    return !lyric.isEmpty() && NoteMan::MoraLength(lyric, 0) == lyric.size();
}

}  // namespace

// A null services falls back to plainServices_, so services_ is never null; SetServices keeps the
// same rule.
SongModel::SongModel(WindowHost& host, SongServices* services)
    : host_(host), services_(services ? services : &plainServices_) {}

void SongModel::SetServices(SongServices* services) { services_ = services ? services : &plainServices_; }

// Even an empty song keeps one placeholder element in Notes, Lengs and Datas. Words is emptied and
// NoteCount is 0.
void SongModel::ClearSong() {
    Notes = {0};
    Lengs = {0};
    Datas = {QString()};
    Words.clear();
    NoteCount = 0;
    SelStart = SelEnd = 0;
}

// Holds the four arrays and the count, but not the selection; ApplyHistoryRecord saves SelStart
// and SelEnd on its own.
SongState SongModel::Snapshot() const { return {Notes, Lengs, Words, Datas, NoteCount}; }

void SongModel::Restore(const SongState& state) {
    Notes = state.Notes;
    Lengs = state.Lengs;
    Words = state.Words;
    Datas = state.Datas;
    NoteCount = state.NoteCount;
}

// Starts from the project Tempo and runs GetOptions over notes 0..Index in order with the same t,
// so the value left after note Index is returned. An Index outside 0..NoteCount-1 gives the
// project Tempo.
float SongModel::GetTempo(int Index) const {
    float t = Tempo;
    if (Index >= 0 && Index < NoteCount) {
        float stp = 0;
        QString env;
        for (int i = 0; i <= Index; ++i) NoteMan::GetOptions(Datas.at(i), t, stp, env);
    }
    return t;
}

// ---- Insertion and deletion ----

std::optional<QString> SongModel::VoicePreOverlap(qint32 note, const QString& lyric) {
    // Returns fields 5 and 6 of the voice entry found for the lyric, joined by a colon. Nothing
    // comes back when copying is off, when the lyric is empty or starts with a vowel while vowels
    // are excluded, or when no entry is found.
    const AppSettings& s = GlobalSettings::App();
    if (s.NoCopyVoiceParam) return std::nullopt;
    if (s.ExcludeVowelOnSetParam && (lyric.isEmpty() || kVowelStarts.contains(lyric[0]))) {
        return std::nullopt;
    }
    // The prefix-mapped alias is looked up first, with line breaks stripped. With CheckVoiceFile
    // set, an alias that has no entry falls back to the bare lyric.
    QString alias = services_->ApplyPrefixMap(note, lyric);
    alias.remove(u'\r');
    alias.remove(u'\n');
    QStringList e = services_->FindOtoEntry(alias);
    if (e.value(0).isEmpty() && s.CheckVoiceFile) e = services_->FindOtoEntry(lyric);
    // An empty first field counts as no entry. value() gives an empty text for a missing field, so
    // a short entry does not throw.
    if (e.value(0).isEmpty()) return std::nullopt;
    return NoteMan::CleanField(e.value(5)) + u':' + NoteMan::CleanField(e.value(6));
}

QString SongModel::NewNoteRecord(qint32 index, qint32 length, const QString& lyric, qint32 note,
                                 const std::optional<QString>& preOverlap) const {
    // Starts from an empty record, with field 0 set to the pre/overlap text when one was found. A
    // rest gets nothing more.
    QStringList fields(NoteMan::kRecordFields);
    if (preOverlap) fields[0] = *preOverlap;
    QString record = NoteMan::JoinRecord(fields);
    if (NoteMan::IsRest(lyric)) return record;

    const AppSettings& s = GlobalSettings::App();
    // In Mode2, PBS and PBW are scaled by f = 2^(|interval|/12) from the previous note, if it is
    // not a rest, and floored. Example: notes 60 then 72 give f = 2, so a Mode2PBS of "10" gives
    // PBS 20.
    if (s.Mode2) {
        if (!s.Mode2PBS.isEmpty() && !s.Mode2PBW.isEmpty() && index > 0 &&
            !NoteMan::IsRest(Words.at(index - 1))) {
            const double f = std::pow(2.0, std::abs(double(Notes.at(index - 1)) - note) / 12.0);
            const auto whole = [](double v) { return QString::number(Conventions::CLng(std::floor(v))); };
            NoteMan::SetNoteOption(record, QStringLiteral("PBS"), whole(Conventions::Val(s.Mode2PBS) * f));
            NoteMan::SetNoteOption(record, QStringLiteral("PBW"), whole(f * Conventions::Val(s.Mode2PBW)));
        }
        // VBR is set only on notes longer than Mode2VBRExclude ticks.
        if (s.Mode2VBRExclude < length) NoteMan::SetNoteOption(record, QStringLiteral("VBR"), s.Mode2VBR);
    }
    // The default volume, modulation, flags and env apply to every non-rest note, in Mode2 or not.
    NoteMan::SetNoteParams(record, s.DefaultVolume, s.DefaultModulation, s.DefaultFlags);
    if (!s.DefaultEnv.isEmpty()) NoteMan::SetNoteOption(record, QStringLiteral("env"), s.DefaultEnv);
    return record;
}

void SongModel::InsertSlot(qint32& index, qint32 length, const QString& lyric, qint32 note,
                           const QString& record) {
    // An index past the end appends the note, and a negative index throws before anything changes.
    // The clamped index is written back so the caller learns where the note went.
    if (index > NoteCount) index = NoteCount;
    if (index < 0) throw RuntimeError(ErrSubscript);
    NoteMan::InsertNoteAt(index, Lengs, Words, Notes, Datas);
    Notes[index] = note;
    Lengs[index] = length;
    Words[index] = NoteMan::CleanField(lyric);
    Datas[index] = record;
    ++NoteCount;
}

void SongModel::InsertToneOrRaise(qint32& index, qint32 length, const QString& lyric, qint32 note,
                                  bool redraw) {
    // Clamped the same way InsertSlot does, so the record is built for the position the note will
    // really take.
    qint32 at = std::min(index, NoteCount);
    if (at < 0) throw RuntimeError(ErrSubscript);
    // Everything that can fail is worked out before the arrays change.
    const QString word = NoteMan::CleanField(lyric);
    // NewNoteRecord reads Words and Notes at at - 1, so it must run before the insert shifts them.
    const QString record = NewNoteRecord(at, length, word, note, VoicePreOverlap(note, word));
    InsertSlot(at, length, word, note, record);
    index = at;
    if (redraw) RedrawAll();
    SetModified(true);
}

// Runs InsertToneOrRaise under TrapErrors and returns TrapErrors' result.
bool SongModel::InsertTone(qint32& index, qint32 length, const QString& lyric, qint32 note, bool redraw) {
    return TrapErrors([&] { InsertToneOrRaise(index, length, lyric, note, redraw); });
}

// from == to == NoteCount names the slot after the last note, so there is nothing to remove. end
// is worked out in 64 bits and clamped to NoteCount. Example: NoteCount 5, from 3, to 9 gives end
// 5, k 2, n 3.
void SongModel::RemoveNotes(qint32 from, qint32 to) {
    if (from == NoteCount && to == from) return;
    const qint64 end = std::min<qint64>(qint64(to) + 1, NoteCount);
    if (from < 0 || end < from) throw RuntimeError(ErrSubscript);
    const qint32 e = qint32(end);
    const qint32 k = e - from;

    // Words loses k entries. The other arrays have their removal capped at their size past from
    // and are then resized to n; when n is 0 they go back to the single placeholder.
    Words.remove(from, k);
    const qint32 n = NoteCount - k;
    if (n > 0) {
        for (QList<qint32>* a : {&Notes, &Lengs}) {
            a->remove(from, std::min<qsizetype>(k, a->size() - from));
            a->resize(n);
        }
        Datas.remove(from, std::min<qsizetype>(k, Datas.size() - from));
        Datas.resize(n);
    } else {
        Notes = {0};
        Lengs = {0};
        Datas = {QString()};
    }
    // The host gets n note rectangles, or 1 for an empty song, matching the placeholder slot.
    host_.ResizeNoteRects(std::max(n, 1));
    NoteCount = n;

    // Selection ends after the removed range shift left by k. An end inside the range moves to the
    // note before it, and a start inside it moves to from. Example: selection 2..6 with 3..4
    // deleted becomes 2..4.
    if (SelEnd >= e) {
        SelEnd -= k;
    } else if (SelEnd >= from) {
        SelEnd = from - 1;
    }
    if (SelStart >= e) {
        SelStart -= k;
    } else if (SelStart >= from) {
        SelStart = from;
    }
    // An emptied or inverted selection collapses to the slot after the last note. Example:
    // deleting all of 3..4 gives SelEnd 2 and SelStart 3, so both become n.
    if (SelEnd < SelStart || SelStart < 0 || SelEnd < 0) SelStart = SelEnd = n;
}

void SongModel::DeleteNotesOrRaise(qint32 from, qint32 to, bool redraw) {
    // Same early return as RemoveNotes, so a delete of nothing does not mark the song modified.
    if (from == NoteCount && to == from) return;
    RemoveNotes(from, to);
    SetModified(true);
    if (redraw) RedrawAll();
}

bool SongModel::DeleteNotes(qint32 from, qint32 to, bool redraw) {
    return TrapErrors([&] { DeleteNotesOrRaise(from, to, redraw); });
}

// Undo (the INS lines of the removed notes) and redo (one DEL line) are built before the delete,
// since the lines need the notes' data. The last absorbed note that has a tempo option hands it to
// the note that follows, unless that note has its own. The PROP lines around that change let undo
// restore the note's old record before the INS lines run.
SongModel::HistoryLines SongModel::AbsorbNotes(qint32 from, qint32 to, bool redraw) {
    QStringList inserts;
    QString tempo;
    for (qint32 i = from; i <= to; ++i) {
        RequireNote(i, NoteCount);
        inserts.append(NoteHistoryLine(QStringLiteral("INS"), i));
        float t = 0;
        if (NoteMan::GetNoteTempo(Datas.at(i), t))
            tempo = NoteMan::GetNoteOption(Datas.at(i), QStringLiteral("tempo"));
    }
    HistoryLines lines{inserts.join(kCrLf),
                       Tabbed({QStringLiteral("DEL"), QString::number(from), QString::number(to)})};
    DeleteNotesOrRaise(from, to, false);
    float own = 0;
    if (!tempo.isEmpty() && from < NoteCount && !NoteMan::GetNoteTempo(Datas.at(from), own)) {
        lines.undo = NoteHistoryLine(QStringLiteral("PROP"), from) + kCrLf + lines.undo;
        NoteMan::SetNoteOption(Datas[from], QStringLiteral("tempo"), tempo);
        lines.redo += kCrLf + NoteHistoryLine(QStringLiteral("PROP"), from);
    }
    if (redraw) RedrawAll();
    return lines;
}

// Measures from..to in the tempo of the note before from. Notes at that tempo, or without a
// positive tempo, count their own ticks; the others are rescaled by own/t, and that sum is rounded
// to steps once. Example: own 120 and a 480-tick note at 240 gives 240 ticks.
qint64 SongModel::AbsorbedTicks(qint32 from, qint32 to) const {
    const float own = GetTempo(from - 1);
    float t = own, stp = 0;
    QString env;
    qint64 same = 0;
    double other = 0;
    for (qint32 i = from; i <= to; ++i) {
        RequireNote(i, NoteCount);
        NoteMan::GetOptions(Datas.at(i), t, stp, env);
        if (t == own || !(t > 0)) {
            same += Lengs.at(i);
        } else {
            other += double(Lengs.at(i)) * own / t;
        }
    }
    return same + SongLength::InSteps(other);
}

// Gives the length note from - 1 would reach after taking in from..to, so from 0 throws
// ErrSubscript. It throws NoteTooLong past kLongestElement, and TooLong when the song, with
// from..to replaced by taken ticks, would pass kLongestSong.
qint32 SongModel::AbsorbingLength(qint32 from, qint32 to) const {
    RequireNote(from - 1, NoteCount);
    const qint64 taken = AbsorbedTicks(from, to);
    if (double(Lengs.at(from - 1)) + taken > SongLength::kLongestElement) throw SongLength::NoteTooLong();
    SongLength::CheckRoom(Lengs, NoteCount,
                          taken - (SongLength::Ticks(Lengs, to + 1) - SongLength::Ticks(Lengs, from)));
    return Conventions::AddLng(Lengs.at(from - 1), qint32(taken));
}

// Inserts a note at SelStart or, with Rep, replaces that note's lyric. An empty word takes the
// next lyric off the lyric line. On any failure the lyric line is put back and the error is
// rethrown, and the selection advances only after success.
void SongModel::InsertTonePub(QString& word, qint32 note, qint32 leng, bool Rep) {
    TrapErrors(
        [&] {
            // Checked before the lyric line gives up a word, so a refused call loses nothing.
            if (Rep) {
                RequireNote(SelStart, NoteCount);
            } else if (SelStart < 0) {
                throw RuntimeError(ErrSubscript);
            }
            const QString lineBefore = host_.LyricLine();
            try {
                QString redoLyric, undoLyric;
                if (word.isEmpty()) word = TakeNextLyric(redoLyric, undoLyric);
                qint32 length = DefaultLength;
                if (leng > 0) {
                    // Rounds to the nearest multiple of 120 ticks, with at least one step.
                    // Example: leng 300 gives 2.5 + 0.5, which floors to 3, so 360 ticks; leng 50
                    // gives 120 ticks. A leng of 0 or less keeps DefaultLength.
                    const qint64 steps = qint64(std::floor(leng / double(kLengthStep) + 0.5));
                    length = qint32(std::max<qint64>(steps, 1) * kLengthStep);
                }
                QString undo, redo, label;
                if (Rep) {
                    // Each history text pairs the note's line with a LYRIC line, so undo also
                    // restores the lyric line. When word was passed in, the lyric parts are empty
                    // lines, which ApplyHistoryRecord skips.
                    undo = NoteHistoryLine(QStringLiteral("PROP"), SelStart) + kCrLf + undoLyric;
                    SetLyric(SelStart, word);
                    redo = NoteHistoryLine(QStringLiteral("PROP"), SelStart) + kCrLf + redoLyric;
                    label = QStringLiteral("歌詞");
                } else {
                    // Checked before inserting, so a song at its limit refuses the note and leaves
                    // the arrays untouched.
                    SongLength::CheckRoom(Lengs, NoteCount, length);
                    InsertToneOrRaise(SelStart, length, word, note, false);
                    redo = NoteHistoryLine(QStringLiteral("INS"), SelStart) + kCrLf + redoLyric;
                    const QString at = QString::number(SelStart);
                    undo = Tabbed({QStringLiteral("DEL"), at, at}) + kCrLf + undoLyric;
                    label = QStringLiteral("挿入");
                }
                PushHistory(undo, redo, label);
            } catch (...) {
                host_.SetLyricLine(lineBefore);
                throw;
            }
            ++SelStart;
            ++SelEnd;
            RedrawAll();
        },
        QString());
}

// Copies the selection, in either direction, into Clipboard and fills clipboardText. An empty
// selection, or one past the notes, clears Clipboard and returns false with clipboardText left as
// it was.
bool SongModel::CopySelection(QString& clipboardText) {
    const qint32 from = std::min(SelStart, SelEnd);
    // A range that reaches past the last note copies up to the last note.
    const qint32 to = std::min(std::max(SelStart, SelEnd), NoteCount - 1);
    if (from >= NoteCount || from > to) {
        Clipboard = NoteClipboard{};
        return false;
    }
    if (from < 0) throw RuntimeError(ErrSubscript);
    const qint32 count = to - from + 1;
    Clipboard.Datas = Datas.mid(from, count);
    Clipboard.Notes = Notes.mid(from, count);
    Clipboard.Lengs = Lengs.mid(from, count);
    Clipboard.Words = Words.mid(from, count);
    Clipboard.Count = count;
    clipboardText = ClipboardLyricText(Clipboard.Words);
    return true;
}

// Rests become a space, one-mora lyrics are written as they are, and longer lyrics go in double
// quotes. This is the form TakeNextLyric splits back into lyrics.
QString SongModel::ClipboardLyricText(const QStringList& lyrics) {
    QString text;
    for (const QString& w : lyrics) {
        if (NoteMan::IsRest(w)) {
            text += u' ';
        } else if (IsOneMora(w)) {
            text += w;
        } else {
            text += u'"' + w + u'"';
        }
    }
    return text;
}

// The history lines name only notes from..last. The delete itself gets to, which RemoveNotes
// clamps to the last note.
void SongModel::DeleteSelection() {
    const qint32 from = std::min(SelStart, SelEnd);
    const qint32 to = std::max(SelStart, SelEnd);
    const qint32 last = std::min(to, NoteCount - 1);
    if (from < 0 || from > NoteCount) throw RuntimeError(ErrSubscript);
    const QString undo = NoteHistoryLines(QStringLiteral("INS"), from, last);
    const QString redo = Tabbed({QStringLiteral("DEL"), QString::number(from), QString::number(last)});
    DeleteNotesOrRaise(from, to, false);
    PushHistory(undo, redo, QStringLiteral("ノートの削除"));
    SelStart = SelEnd = NoteCount;
    RedrawAll();
}

// ---- Lyrics and transposition ----

void SongModel::CheckNote(qint32 index) const { RequireNote(index, NoteCount); }

// An index outside Words is ignored. The record's field 0 is rewritten only when a pre/overlap
// text is found; otherwise the old value stays.
void SongModel::SetLyric(qint32 Index, const QString& Lyric) {
    if (Index < 0 || Index >= Words.size()) return;
    const QString lyric = NoteMan::CleanField(Lyric);
    if (const auto preOverlap = VoicePreOverlap(Notes.at(Index), lyric)) {
        QStringList fields = NoteMan::SplitRecord(Datas.at(Index));
        fields[0] = *preOverlap;
        Datas[Index] = NoteMan::JoinRecord(fields);
    }
    Words[Index] = lyric;
    SetModified(true);
}

// Takes the first lyric off the trimmed lyric line: text up to the closing quote when the line
// starts with a quote, else one mora. Example: "ab"c gives ab and leaves c. An empty line or a
// missing closing quote gives "あ" and leaves the line as it is.
QString SongModel::TakeNextLyric(QString& RedoRecord, QString& UndoRecord) {
    const QString s = Conventions::Trim(host_.LyricLine());
    if (s.isEmpty()) return QStringLiteral("あ");
    // Record texts never carry line breaks or TABs: they would split the history line.
    const auto record = [](const QString& text) {
        return QStringLiteral("LYRIC\t") + NoteMan::CleanField(text);
    };
    UndoRecord = record(s);
    QString lyric, rest;
    if (s[0] == u'"') {
        const qsizetype q = s.indexOf(u'"', 1);
        if (q < 0) return QStringLiteral("あ");
        lyric = s.mid(1, q - 1);
        rest = s.mid(q + 1);
    } else {
        const qsizetype take = NoteMan::MoraLength(s, 0);
        lyric = s.left(take);
        rest = s.mid(take);
    }
    host_.SetLyricLine(rest);
    RedoRecord = record(rest);
    return lyric;
}

// Nothing happens when both ends are past the last note. An end at NoteCount is pulled back to the
// last note.
void SongModel::Transpose(qint32 delta, bool noHistory) {
    if (SelStart >= NoteCount && SelEnd >= NoteCount) return;
    const qint32 first = std::min(SelStart, SelEnd);
    qint32 last = std::max(SelStart, SelEnd);
    if (last == NoteCount) last = NoteCount - 1;
    RequireNote(first, NoteCount);
    RequireNote(last, NoteCount);

    // A note stopped by the 0..83 limit moves less than delta; its own lines give undo its number.
    QStringList before, after;
    for (qint32 i = first; i <= last; ++i) {
        // Worked out in 64 bits. Example: note 80 with delta 5 stops at 83. Its PROP lines let
        // undo's KEY -5, which gives 78, be followed by a line that sets 80 again.
        const qint64 wanted = qint64(Notes.at(i)) + delta;
        const qint32 moved = qint32(std::clamp<qint64>(wanted, 0, kHighestNote));
        const bool stopped = moved != wanted && !noHistory;
        if (stopped) before.append(NoteHistoryLine(QStringLiteral("PROP"), i));
        Notes[i] = moved;
        if (stopped) after.append(NoteHistoryLine(QStringLiteral("PROP"), i));
    }
    // With noHistory, as when ApplyHistoryRecord replays a KEY line, nothing is recorded and
    // Modified is left to the caller.
    if (!noHistory) {
        SetModified(true);
        const auto key = [&](qint64 d, const QStringList& lines) {
            QStringList all{Tabbed(
                {QStringLiteral("KEY"), QString::number(d), QString::number(first), QString::number(last)})};
            return (all + lines).join(kCrLf);
        };
        PushHistory(key(-qint64(delta), before), key(delta, after), QStringLiteral("キーの変更"));
    }
    RedrawAll();
}

// Delta is widened to qint32 for Transpose.
void SongModel::TransposeNotes(qint16 Delta, bool NoHistory) {
    TrapErrors([&] { Transpose(Delta, NoHistory); });
}

// ---- Undo history ----

QString SongModel::NoteHistoryLine(const QString& kind, qint32 index) const {
    return HistoryLine(kind, index, Lengs, Words, Notes, Datas);
}

// Static so that it can describe arrays other than the model's own. The line holds kind, index,
// length, lyric, note and then the record, TAB separated, in the field order ApplyHistoryRecord
// reads back.
QString SongModel::HistoryLine(const QString& kind, qint32 index, const QList<qint32>& Lengs,
                               const QStringList& Words, const QList<qint32>& Notes, const QStringList& Datas) {
    RequireNote(index, qint32(Words.size()));
    return Tabbed({kind, QString::number(index), QString::number(Lengs.at(index)), Words.at(index),
                   QString::number(Notes.at(index)), Datas.at(index)});
}

// Every line ends with CRLF, so the text ends in one empty line, which matches no kind when the
// text is applied.
QString SongModel::NoteHistoryLines(const QString& kind, qint32 first, qint32 last) const {
    QString text;
    for (qint32 i = first; i <= last; ++i) text += NoteHistoryLine(kind, i) + kCrLf;
    return text;
}

// At position p, Undo offers entry p - 1 and Redo offers entry p.
void SongModel::ShowUndoMenu() {
    const int p = History.Position();
    if (p < 1) {
        host_.SetEditMenu(EditMenuItem::Undo, kUndoCaption, false);
    } else {
        host_.SetEditMenu(EditMenuItem::Undo, History.Label(p - 1) + QStringLiteral("を元に戻す(&U)"), true);
    }
}

void SongModel::ShowRedoMenu() {
    const int p = History.Position();
    if (p >= History.Count()) {
        host_.SetEditMenu(EditMenuItem::Redo, kRedoCaption, false);
    } else {
        host_.SetEditMenu(EditMenuItem::Redo, History.Label(p) + QStringLiteral("をやり直す(&Y)"), true);
    }
}

// The menus are set directly: Undo names the new label and Redo is disabled. The recovery file is
// then rewritten after each recorded edit.
void SongModel::PushHistory(const QString& undo, const QString& redo, const QString& label) {
    History.Push(undo, redo, label);
    host_.SetEditMenu(EditMenuItem::Undo, label + QStringLiteral("を元に戻す(&U)"), true);
    host_.SetEditMenu(EditMenuItem::Redo, std::nullopt, false);
    AutoSaveRecovery();
}

// The position moves before the record is applied and moves back if the record throws.
// ApplyHistoryRecord reads the new position to decide Modified.
void SongModel::StepTo(int position, const QString& text) {
    const int old = History.Position();
    History.SetPosition(position);
    try {
        ApplyHistoryRecord(text);
    } catch (...) {
        History.SetPosition(old);
        throw;
    }
    ShowUndoMenu();
    ShowRedoMenu();
    // The recovery file follows the song, so a crash after an undo restores the undone state.
    AutoSaveRecovery();
    RedrawAll();
}

// Undo applies entry p - 1's undo text and lands at p - 1; Redo applies entry p's redo text and
// lands at p + 1.
void SongModel::Undo() {
    const int p = History.Position();
    if (p > 0) StepTo(p - 1, History.UndoText(p - 1));
}

void SongModel::Redo() {
    const int p = History.Position();
    if (p < History.Count()) StepTo(p + 1, History.RedoText(p));
}

// Applies CRLF-separated lines in order: DEL, PROP (overwrites a note and drops its cache), INS
// (selection spans the inserted notes), KEY (transposes a range without history, then restores the
// selection) and LYRIC; other kinds, and empty lines, are skipped. Any error restores the song,
// selection, lyric line and rectangles before rethrowing.
void SongModel::ApplyHistoryRecord(const QString& text) {
    const qint32 selStart = SelStart, selEnd = SelEnd;
    const SongState song = Snapshot();
    const QString lyricLine = host_.LyricLine();
    try {
        bool firstInsert = true;
        for (const QString& line : text.split(kCrLf)) {
            QStringList f = line.split(u'\t');
            f.resize(kHistoryFields);
            const QString& kind = f[0];
            if (kind == u"DEL") {
                RemoveNotes(Num(f[1]), Num(f[2]));
            } else if (kind == u"PROP") {
                const qint32 i = Num(f[1]);
                RequireNote(i, NoteCount);
                const qint32 length = Num(f[2]), note = Num(f[4]);
                Lengs[i] = length;
                Words[i] = f[3];
                Notes[i] = note;
                Datas[i] = NoteMan::JoinRecord(f.mid(5));
                services_->DeleteNoteCache(CacheDir, i);
            } else if (kind == u"INS") {
                qint32 i = Num(f[1]);
                InsertSlot(i, Num(f[2]), f[3], Num(f[4]), NoteMan::JoinRecord(f.mid(5)));
                if (firstInsert) SelStart = i;
                firstInsert = false;
                SelEnd = i;
            } else if (kind == u"KEY") {
                const qint32 delta = Num(f[1]);
                SelStart = Num(f[2]);
                SelEnd = Num(f[3]);
                Transpose(delta, true);
                SelStart = selStart;
                SelEnd = selEnd;
            } else if (kind == u"LYRIC") {
                host_.SetLyricLine(f[1]);
            }
        }
    } catch (...) {
        Restore(song);
        SelStart = selStart;
        SelEnd = selEnd;
        host_.SetLyricLine(lyricLine);
        host_.ResizeNoteRects(std::max(NoteCount, 1));
        RedrawAll();
        throw;
    }
    // Modified follows whether the position equals the saved one, so undoing back to the saved
    // state clears it.
    SetModified(History.Position() != History.SavedPosition());
}

// Clearing the flag marks the current history position as saved.
void SongModel::SetModified(bool flag) {
    Modified = flag;
    if (!flag) History.MarkSaved();
    host_.UpdateTitle();
}

void SongModel::ClearHistory() {
    History.Clear();
    host_.SetEditMenu(EditMenuItem::Undo, kUndoCaption, false);
    host_.SetEditMenu(EditMenuItem::Redo, kRedoCaption, false);
}

// A fixed file name inside TempFolder, joined with a backslash.
QString SongModel::RecoveryFilePath() const { return TempFolder + QStringLiteral("\\temp$$$.vos"); }

// Errors from writing are swallowed.
void SongModel::AutoSaveRecovery() {
    try {
        WriteRecoveryFile();
    } catch (...) {
        // A recovery file that cannot be written never stops the edit.
    }
}

void SongModel::WriteRecoveryFile() {
    // Without a work folder the path would name the file system's root.
    if (TempFolder.isEmpty()) return;
    // Writes the whole song script, with the project fields and the four arrays, to the recovery
    // path.
    NoteMan::WriteSongScript(RecoveryFilePath(), ProjectName, VoiceDir, OutFile, CacheDir, Tool1, Tool2,
                             Flags, Tempo, host_.Mode2Checked(), Lengs, Words, Notes, Datas);
}

void SongModel::RedrawAll() { host_.Redraw(); }
