// The note property dialog's rules without its window: the shown values of a range and the OK apply.
#include "NotePropertyModel.h"

#include "Conventions.h"
#include "NoteConv.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SongLength.h"

namespace NotePropertyModel {

namespace {

const QString kStp = QStringLiteral("stp");

void Compare(QString& reference, const QString& value) {
    // Once a reference is "*", it stays "*" unless a later value is itself the text "*".
    if (reference != value) reference = kMixed;
}

qint16 Index16(qint32 i) {
    // This is used as a range check only; the callers drop the returned value.
    if (i < -32768 || i > 32767) throw RuntimeError(ErrOverflow);
    return qint16(i);
}

// Non-numeric texts are written as empty values.
QString NumericOrEmpty(const QString& text) { return IsNumeric(text) ? text : QString(); }

}  // namespace

bool IsNumeric(const QString& text) {
    double unused = 0;
    return Conventions::TryStrict(text, unused);
}

NoteFields ReadNote(const QString& record) {
    NoteFields n;
    // The record splits into six fields. Field 0 holds pre:ovl, field 4 the flags and field 5 the
    // options; a missing ":ovl" part reads as empty.
    n.Fields = NoteMan::SplitRecord(record);
    const QStringList parts = n.Fields[0].split(u':');
    n.Pre = parts.value(0);
    n.Ovl = parts.value(1);
    n.Flags = FlagsText::Split(n.Fields[4]);
    n.Stp = NoteMan::GetOptionItem(n.Fields[5], kStp);
    n.OptionsWithoutStp = n.Fields[5];
    // Stp is kept apart from the other options so the dialog can show and edit it in its own box.
    NoteMan::SetOptionItem(n.OptionsWithoutStp, kStp, QString());
    return n;
}

References Read(qint32 st, qint32 en, const QList<qint32>& Notes, const QList<qint32>& Lengs,
                const QStringList& Words, const QStringList& Datas) {
    // The range is checked first, so a range past 16 bits throws before anything is read.
    Index16(st);
    Index16(en);
    References r;
    r.Word = Words.at(st);
    // Lengths are shown in quarter-ticks with integer division: 482 ticks shows as 120.
    r.Leng = QString::number(Lengs.at(st) / 4);
    r.Key = QString::number(Notes.at(st));
    // Word, length and key are compared across every note in the range, rests included.
    for (qint32 i = st + 1; i <= en; ++i) {
        Compare(r.Word, Words.at(i));
        Compare(r.Leng, QString::number(Lengs.at(i) / 4));
        Compare(r.Key, QString::number(Notes.at(i)));
    }
    // A rest at st turns first off with every reference still empty. Any later note whose value is
    // not empty then turns that reference into "*".
    bool first = true;
    for (qint32 i = st; i <= en; ++i) {
        if (NoteMan::IsRest(Words.at(i))) {
            first = false;  // a rest at st leaves the references empty
            continue;
        }
        const NoteFields n = ReadNote(Datas.at(i));
        const QString values[] = {n.Pre,      n.Ovl,          n.Fields[1],          n.Fields[2],
                                  n.Flags.Bre, n.Flags.NoFilter, n.Flags.Other, n.OptionsWithoutStp, n.Stp};
        QString* refs[] = {&r.Pre, &r.Ovl, &r.Volume, &r.Modulation, &r.Bre, &r.NoFilter, &r.Flags, &r.Options, &r.Stp};
        for (int k = 0; k < 9; ++k) {
            if (first) {
                *refs[k] = values[k];
            } else {
                Compare(*refs[k], values[k]);
            }
        }
        first = false;
    }
    return r;
}

void Apply(const Edits& e, qint32 st, qint32 en, QList<qint32>& Notes, QList<qint32>& Lengs,
           QStringList& Words, QStringList& Datas) {
    Index16(st);
    Index16(en);
    // Changes go to copies, and the caller's lists are replaced only after the length check, so a
    // throw leaves them untouched.
    QList<qint32> notes = Notes;
    QList<qint32> lengs = Lengs;
    QStringList words = Words;
    QStringList datas = Datas;
    // A non-numeric stp box gives an empty value, which removes stp wherever the box applies.
    const QString stpText = NumericOrEmpty(e.Stp.Text);
    double lengValue = 0;
    const bool lengNumeric = Conventions::TryStrict(e.Leng.Text, lengValue);
    qint32 key = -1;
    // The key is resolved once for the whole range; -1, and any result outside 0..95, leaves every
    // key unchanged.
    if (!e.KeyText.isEmpty()) key = NoteConv::NoteNameToNumber(e.KeyText);
    for (qint32 j = st; j <= en; ++j) {
        if (NoteMan::IsRest(words.at(j))) continue;
        const NoteFields own = ReadNote(datas.at(j));
        QStringList f = own.Fields;
        if (e.OthersEnabled) {
            // The other-options box replaces the whole options field, but the note's own stp is
            // put back; an applied stp box then overrides it.
            f[5] = e.OtherOptions;
            if (!own.Stp.isEmpty()) NoteMan::SetOptionItem(f[5], kStp, own.Stp);
        }
        if (e.Stp.Applied) NoteMan::SetOptionItem(f[5], kStp, stpText);
        if (e.Word.Applied) words[j] = e.Word.Text;
        if (e.Leng.Applied && lengNumeric) {
            // The box holds quarter-ticks: "120" becomes 480 ticks.
            const qint32 ticks = Conventions::CLng(lengValue * 4);
            // A note longer than a song script keeps would come back 60 ticks long once saved.
            if (ticks >= 1 && ticks <= SongLength::kLongestElement) lengs[j] = ticks;
        }
        if (key >= 0 && key <= 95) notes[j] = key;
        const QString pre = e.Offset.Applied ? NumericOrEmpty(e.Offset.Text) : own.Pre;
        const QString ovl = e.Overlap.Applied ? NumericOrEmpty(e.Overlap.Text) : own.Ovl;
        f[0] = pre + u':' + ovl;
        if (e.Volume.Applied) f[1] = NumericOrEmpty(e.Volume.Text);
        if (e.Modulation.Applied) f[2] = NumericOrEmpty(e.Modulation.Text);
        // The flags are rebuilt from scratch. With NoFilter 0 no N is written. An applied
        // breathiness box that is not numeric leaves Bre empty, which removes it. "50" becomes
        // "B50".
        FlagsText::Parts flags;
        flags.Other = e.Flags.Applied ? QString(e.Flags.Text).remove(u' ') : own.Flags.Other;
        if (e.NoFilter == 1) flags.NoFilter = QStringLiteral("N");
        if (e.NoFilter == 2) flags.NoFilter = own.Flags.NoFilter;
        if (!e.Bre.Applied) {
            flags.Bre = own.Flags.Bre;
        } else if (IsNumeric(e.Bre.Text)) {
            flags.Bre = u'B' + e.Bre.Text;
        }
        f[4] = FlagsText::Join(flags);
        for (QString& field : f) field = NoteMan::CleanField(field);
        datas[j] = NoteMan::JoinRecord(f);
    }
    // The length check covers the whole song after the edit and runs before any caller list is
    // assigned.
    if (!SongLength::FitsTheRoll(lengs, qint32(words.size()))) throw SongLength::TooLong();
    Notes = notes;
    Lengs = lengs;
    Words = words;
    Datas = datas;
}

}  // namespace NotePropertyModel
