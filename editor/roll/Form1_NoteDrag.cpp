// The main window's note drag commit: intensity, move, copy, pitch and resize as one undo step, and the
// note's context menus.
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "Form1.h"
#include "GlobalSettings.h"
#include "NoteMan.h"
#include "NoteResize.h"
#include "PopupMenus.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "SongLength.h"
#include "Twips.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Two history texts as one, either of them possibly empty.
QString Joined(const QString& first, const QString& second) {
    if (first.isEmpty()) return second;
    if (second.isEmpty()) return first;
    return first + kCrLf + second;
}

}  // namespace

QString Form1::DeleteLine(qint32 index) { return QStringLiteral("DEL\t%1\t%1").arg(index); }

std::vector<qint32> Form1::LimitedSelection() {
    const qint32 last = Song.NoteCount - 1;
    Song.SelStart = std::clamp(Song.SelStart, 0, last);
    Song.SelEnd = std::clamp(Song.SelEnd, 0, last);
    const qint32 step = Song.SelStart <= Song.SelEnd ? 1 : -1;
    std::vector<qint32> notes;
    for (qint32 k = Song.SelStart;; k += step) {
        notes.push_back(k);
        if (k == Song.SelEnd) break;
    }
    return notes;
}

void Form1::ApplyNoteDrag(qint32 i, int Button, int Shift, double, double) {
    TargetNote = i;
    if (!NoteDrag) {
        if (Button != 2) return;
        if (Shift == 1) {
            qint16 index = qint16(i);
            ShowAliasMenu(index);
        } else if (Shift == 3) {
            PopupMenus::Exec(*mnPluginParent, QCursor::pos());
        } else if (Shift == 2) {
            PopupMenus::Exec(*mnNoteTools, QCursor::pos());
        } else {
            const bool one = Song.SelStart == Song.SelEnd;
            mnEnvelope->setVisible(one);
            mnSetTempo->setVisible(one);
            mnSeparator25->setVisible(one);
            mnTonePitch->setVisible(one || GlobalSettings::App().Mode2);
            mnToneProp->setText(QString::fromUtf16(one ? u"プロパティ" : u"複数選択のプロパティ"));
            PopupMenus::Exec(*mnTest, QCursor::pos());
        }
        return;
    }
    // A commit that fails part way puts the song back: no change is left without its undo step.
    const SongState song = Song.Snapshot();
    const qint32 selStart = Song.SelStart, selEnd = Song.SelEnd;
    const bool modified = Song.Modified;
    QString U, D;
    try {
        ChangeDraggedNote(i, Shift, U, D);
    } catch (...) {
        Song.Restore(song);
        Song.SelStart = selStart;
        Song.SelEnd = selEnd;
        Song.Modified = modified;
        UpdateTitle();
        ResizeNoteRects(std::max(Song.NoteCount, 1));
        lbNumber->hide();
        // The release ends the drag either way; a drag left armed would fail again at every release.
        NoteDrag = false;
        throw;
    }
    Shape1->hide();
    if ((!U.isEmpty() || !D.isEmpty()) && D != U) {
        Song.SetModified(true);
        Song.PushHistory(U, D, QString::fromUtf16(u"ノートの変更"));
        services_.DeleteNoteCache(Song.CacheDir, i);
    } else if (Shift != 1) {
        Song.SelStart = Song.SelEnd = i;
    }
    ShowTempo(NoteRect.at(size_t(i)).Tempo);
    RedrawAll();
    NoteDrag = false;
}

void Form1::ChangeDraggedNote(qint32 i, int Shift, QString& U, QString& D) {
    using NoteResize::NextChange;
    const double R = RowHeight;
    const auto prop = [this](qint32 k) { return Song.NoteHistoryLine(QStringLiteral("PROP"), k); };
    const auto ins = [this](qint32 k) { return Song.NoteHistoryLine(QStringLiteral("INS"), k); };
    QString IU, ID;

    // Intensity: the label shows what the moves made of it.
    const bool intensityDrag = CurveView() && DragY < R - 60;
    if (intensityDrag) {
        lbNumber->hide();
        const double v = Conventions::Val(lbNumber->text().section(QChar(0x3000), 1));
        const qint32 delta = Conventions::CLng(v - GetIntensity(i));
        if (delta != 0) {
            if (MultiMoveCopy) {
                for (const qint32 k : LimitedSelection()) {
                    IU = Joined(IU, prop(k));
                    SetIntensity(k, std::clamp(GetIntensity(k) + delta, 0, 200));
                    ID = Joined(ID, prop(k));
                    services_.DeleteNoteCache(Song.CacheDir, k);
                }
            } else {
                IU = prop(i);
                SetIntensity(i, Conventions::CLng(v));
                ID = prop(i);
            }
        }
    }

    // The box is drawn 15 twips wider than the note.
    const double ghost = Twips::Width(*Shape1) - 15;
    qint32 wanted = Conventions::CLng(ghost * Zoom);
    const bool sameWidth = qint64(std::floor(Song.Lengs.at(i) / double(Zoom) / 15 + 0.5)) ==
                           qint64(Conventions::CLng(ghost)) / 15;
    if (sameWidth && !intensityDrag) {
        const qint32 L = Song.Lengs.at(i);
        const qint32 n =
            std::clamp(Conventions::CLng(84 - Twips::Top(*Shape1) / R - VScroll1->Value()), 0, 83);
        const QString record = Song.Datas.at(i);
        float left = float(Twips::Left(*Shape1));
        const qint32 t = InsertIndexAtX(left);
        // A ghost left where the press put it is no move: an element shorter than its box shares its
        // left edge with the next one, which the index at that edge names.
        const bool placeKept = left == NoteRect.at(size_t(i)).X;
        if (left > 0 && t != i && !placeKept) {
            qint32 at = t > i ? t + 1 : t;
            Song.InsertToneOrRaise(at, L, Song.Words.at(i), n, false);
            Song.Datas[at] = record;
            U = DeleteLine(at);
            D = ins(at);
            // Shift makes it a copy; otherwise the dragged note leaves its old place.
            if (Shift != 1) {
                const qint32 old = at < i ? i + 1 : i;
                U = Joined(ins(old), U);
                D = Joined(D, DeleteLine(old));
                Song.DeleteNotesOrRaise(old, old, false);
                if (old < at) --at;
            }
            // The caret goes with the note to where it now stands.
            Song.SelStart = Song.SelEnd = at;
        } else {
            const qint32 delta = n - Song.Notes.at(i);
            if (delta != 0) {
                if (MultiMoveCopy) {
                    for (const qint32 k : LimitedSelection()) {
                        U = Joined(U, prop(k));
                        Song.Notes[k] = std::clamp(Song.Notes.at(k) + delta, 0, 83);
                        D = Joined(D, prop(k));
                        services_.DeleteNoteCache(Song.CacheDir, k);
                    }
                } else {
                    U = prop(i);
                    Song.Notes[i] = n;
                    D = prop(i);
                }
            }
        }
    } else {
        wanted = NoteResize::Quantize(wanted, cmbQuntize->currentData().toInt());
        NoteResize::Plan plan{wanted};
        const qint32 j = i + 1;
        if (j < Song.NoteCount && Shift != 1) {
            const NoteResize::NextRule rule = NoteResize::RuleFor(Shift, NoteMan::IsRest(Song.Words.at(j)));
            plan = NoteResize::Resize(rule, Song.Lengs.at(i), wanted, Song.Lengs.at(j), Song.GetTempo(i),
                                      Song.GetTempo(j));
            if (plan.next == NextChange::Insert) {
                const QString lyric =
                    rule == NoteResize::NextRule::FillRest ? QStringLiteral("R") : Song.Words.at(i);
                qint32 at = j;
                Song.InsertToneOrRaise(at, plan.ticks, lyric, Song.Notes.at(i), false);
                U = DeleteLine(j);
                D = ins(j);
            } else if (plan.next == NextChange::SetLength) {
                // At another tempo the next element can gain more ticks than the note gives up.
                if (plan.ticks > SongLength::kLongestElement) throw SongLength::NoteTooLong();
                const qint64 added = qint64(plan.length) - Song.Lengs.at(i) + plan.ticks - Song.Lengs.at(j);
                if (added > 0) SongLength::CheckRoom(Song.Lengs, Song.NoteCount, added);
                U = prop(j);
                Song.Lengs[j] = plan.ticks;
                D = prop(j);
            } else if (plan.next == NextChange::Delete) {
                // The note lasts as long as the element it takes, also one sung at another tempo.
                plan.length = Song.AbsorbingLength(j, j);
                const SongModel::HistoryLines absorbed = Song.AbsorbNotes(j, j, false);
                U = absorbed.undo;
                D = absorbed.redo;
            }
        }
        qint32 length = plan.length;
        if (length == Song.Lengs.at(i)) {
            // An element taken whole can last under 2 ticks at the note's tempo: the note keeps its
            // length, but the element is gone and its lines are the step.
            if (plan.next == NextChange::Delete) {
                Song.SelStart = Song.SelEnd = i;
            } else {
                U.clear();
                D.clear();
            }
        } else {
            U = Joined(prop(i), U);
            Song.Lengs[i] = length;
            if (!NoteMan::IsRest(Song.Words.at(i))) {
                float tempo = NoteRect.at(size_t(i)).Tempo;
                NormalizePBW(length, Song.Datas[i], tempo);
            }
            D = Joined(prop(i), D);
            Song.SelStart = Song.SelEnd = i;
        }
    }

    if (!IU.isEmpty()) {
        U = Joined(IU, U);
        D = Joined(ID, D);
    }
}
