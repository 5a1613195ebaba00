// Note record, option and flag operations on plain texts, the rest test, and one-slot array shifts.
#include "NoteMan.h"

#include "Conventions.h"
#include "RuntimeError.h"

namespace NoteMan {
namespace {

// Index of the option field, the last of the kRecordFields fields of a note record; OptionField,
// SetNoteOption and SetOptions all address it.
constexpr int kOptionField = 5;

QStringList SplitItems(const QString& options) {
    // Empty options give no items rather than one empty item, so adding to an empty field yields
    // "key=value" with no leading separator.
    if (options.isEmpty()) return {};
    return options.split(kItemSeparator);
}

QString ItemKey(const QString& item) {
    const qsizetype eq = item.indexOf(u'=');
    return eq < 0 ? item : item.left(eq);
}

qsizetype FindItem(const QStringList& items, const QString& key) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (ItemKey(items[i]) == key) return i;
    }
    return -1;
}

// The first item of options whose key is exactly key, read in place (FindItem over SplitItems
// without the copies: these run for every note of every render).
bool FindItemView(QStringView options, QStringView key, QStringView& item) {
    if (options.isEmpty()) return false;
    for (qsizetype from = 0;;) {
        const qsizetype separator = options.indexOf(kItemSeparator, from);
        // The item runs from from up to the next separator, or to the end for the last item; from
        // then skips both separator characters.
        item = options.sliced(from, (separator < 0 ? options.size() : separator) - from);
        const qsizetype eq = item.indexOf(u'=');
        if ((eq < 0 ? item : item.first(eq)) == key) return true;
        if (separator < 0) return false;
        from = separator + kItemSeparator.size();
    }
}

// The option field of a record (empty when the record has fewer fields), as SplitRecord gives it.
QStringView OptionField(QStringView record) {
    qsizetype from = 0;
    // Skips five TABs: in "1:2<TAB>100<TAB>0<TAB><TAB>F<TAB>tempo=120" the field starts after the
    // fifth TAB and is "tempo=120".
    for (int field = 0; field < kOptionField; ++field) {
        const qsizetype tab = record.indexOf(u'\t', from);
        if (tab < 0) return {};
        from = tab + 1;
    }
    const qsizetype tab = record.indexOf(u'\t', from);
    return record.sliced(from, (tab < 0 ? record.size() : tab) - from);
}

// The whole text after the first "=" of the first item whose key is exactly key (a key inside a
// longer key or inside a value never matches).
bool FindItemText(QStringView options, const QString& key, QString& text) {
    QStringView item;
    if (!FindItemView(options, key, item)) return false;
    const qsizetype eq = item.indexOf(u'=');
    if (eq < 0) return false;
    text = item.sliced(eq + 1).toString();
    return true;
}

// The text between the first and the second "=" of the item of key.
QString OptionItem(QStringView options, const QString& key) {
    QStringView item;
    if (!FindItemView(options, key, item)) return {};
    const qsizetype eq = item.indexOf(u'=');
    if (eq < 0) return {};
    const QStringView value = item.sliced(eq + 1);
    // For "env=0=5" under key "env" this gives "0"; an item with only one "=" gives all the text
    // after it.
    const qsizetype next = value.indexOf(u'=');
    return (next < 0 ? value : value.first(next)).toString();
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Position of the letter in the flags and the length of the number after it; false when absent.
bool FindFlag(const QString& flags, const QString& letter, qsizetype& pos, qsizetype& valueLength) {
    // An empty letter is rejected first, because indexOf would find it at position 0.
    if (letter.isEmpty()) return false;
    // The first occurrence anywhere in the flags is taken, also where the letter is part of
    // another flag's text.
    pos = flags.indexOf(letter);
    if (pos < 0) return false;
    const qsizetype p = pos + letter.size();
    valueLength = 0;
    // The number is an optional leading sign or digit followed by digits: in "g-5B50" the letter
    // "g" gives length 2 ("-5") and "B" gives 2 ("50"); a lone "+" counts as length 1.
    if (p < flags.size() && (flags[p] == u'+' || flags[p] == u'-' || IsAsciiDigit(flags[p]))) {
        valueLength = 1;
        while (p + valueLength < flags.size() && IsAsciiDigit(flags[p + valueLength])) ++valueLength;
    }
    return true;
}

void RequireIndex(int index, qsizetype lowest, qsizetype highest) {
    // Both bounds are inclusive; outside them RuntimeError(ErrSubscript) is thrown before any
    // array is touched.
    if (index < lowest || index > highest) throw RuntimeError(ErrSubscript);
}

}  // namespace

QString CleanField(const QString& text) {
    QString out = text;
    // A blank, not nothing: "65<TAB>180" must not become one number.
    for (QChar& c : out) {
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    }
    return out;
}

QStringList SplitRecord(const QString& record) {
    QStringList fields = record.split(u'\t');
    fields.resize(kRecordFields);
    return fields;
}

QString JoinRecord(const QStringList& fields) { return fields.join(u'\t'); }

QString GetOptionItem(const QString& options, const QString& key) { return OptionItem(options, key); }

QString GetNoteOption(const QString& record, const QString& key) { return OptionItem(OptionField(record), key); }

void SetOptionItem(QString& options, const QString& key, const QString& value) {
    QStringList items = SplitItems(options);
    const QString cleanKey = CleanField(key);
    const qsizetype i = FindItem(items, cleanKey);
    // An empty value deletes the first item of key, or does nothing if there is none; later items
    // with the same key stay.
    if (value.isEmpty()) {
        if (i < 0) return;
        items.removeAt(i);
    } else {
        QString v = CleanField(value);
        // Commas in the value become blanks, on top of CleanField; the key gets only CleanField.
        v.replace(u',', u' ');
        const QString item = cleanKey + u'=' + v;
        // A new key goes to the end; an existing item keeps its position and is replaced whole,
        // dropping any text after a second "=".
        if (i < 0) {
            items.append(item);
        } else {
            items[i] = item;
        }
    }
    options = items.join(kItemSeparator);
}

void SetNoteOption(QString& record, const QString& key, const QString& value) {
    QStringList fields = SplitRecord(record);
    SetOptionItem(fields[kOptionField], key, value);
    record = JoinRecord(fields);
}

void SetPreOverlap(QString& record, float pre, float overlap) {
    QStringList fields = SplitRecord(record);
    fields[0] = Conventions::FloatText(pre) + u':' + Conventions::FloatText(overlap);
    record = JoinRecord(fields);
}

void SetNoteParams(QString& record, qint16 intensity, qint16 modulation, const QString& flags) {
    QStringList fields = SplitRecord(record);
    // Fields 1, 2 and 4 are replaced and field 3 is kept; only the flags are cleaned, since the
    // numbers cannot hold TAB or line breaks.
    fields[1] = QString::number(intensity);
    fields[2] = QString::number(modulation);
    fields[4] = CleanField(flags);
    record = JoinRecord(fields);
}

QString GetFlagValue(const QString& flags, const QString& letter) {
    qsizetype pos = 0, length = 0;
    // An absent letter and a letter with no number both give "": "B" in "g-5B50" gives "50", in
    // "gB" it gives "".
    if (!FindFlag(flags, letter, pos, length)) return {};
    return flags.mid(pos + letter.size(), length);
}

QString CutFlag(QString& flags, const QString& letter) {
    qsizetype pos = 0, length = 0;
    if (!FindFlag(flags, letter, pos, length)) return {};
    // The letter and its number are removed together: CutFlag(flags, "g") on "g-5B50" returns
    // "g-5" and leaves "B50".
    const qsizetype cut = letter.size() + length;
    const QString removed = flags.mid(pos, cut);
    flags.remove(pos, cut);
    return removed;
}

bool IsRest(const QString& lyric) {
    const QString t = Conventions::Trim(lyric).toUpper();
    return t.isEmpty() || t == u"R";
}

bool IsSmallKana(QChar c) { return QStringLiteral("ぁぃぅぇぉゃゅょァィゥェォャュョ").contains(c); }

qsizetype CharLength(const QString& text, qsizetype pos) {
    if (pos < 0 || pos >= text.size()) return 0;
    const bool pair = pos + 1 < text.size() && text[pos].isHighSurrogate() && text[pos + 1].isLowSurrogate();
    return pair ? 2 : 1;
}

qsizetype MoraLength(const QString& text, qsizetype pos) {
    const qsizetype first = CharLength(text, pos);
    const qsizetype next = pos + first;
    // Only the one UTF-16 unit after the character is checked: "きゃう" at 0 gives 2, "かう" gives 1.
    return first > 0 && next < text.size() && IsSmallKana(text[next]) ? first + 1 : first;
}

void GetOptions(const QString& data, float& Tempo, float& stp, QString& env) {
    // A record with fewer than five TABs is not read, and all three outputs keep their values.
    if (data.count(u'\t') < kRecordFields - 1) return;
    const QStringView o = OptionField(data);
    QString text;
    if (FindItemText(o, QStringLiteral("tempo"), text)) Tempo = float(Conventions::Val(text));
    // stp is reset to 0 when absent, while Tempo and env keep what the caller passed in.
    stp = 0;
    if (FindItemText(o, QStringLiteral("stp"), text)) stp = float(Conventions::Val(text));
    if (FindItemText(o, QStringLiteral("env"), text)) env = text;
}

bool GetNoteTempo(const QString& data, float& tempo) {
    if (data.count(u'\t') < kRecordFields - 1) return false;
    QString text;
    if (!FindItemText(OptionField(data), QStringLiteral("tempo"), text)) return false;
    tempo = float(Conventions::Val(text));
    return true;
}

void SetOptions(QString& data, float Tempo, float stp, const QString& env) {
    // The option field is rebuilt from these three only, so any other option items of the record
    // are dropped; a zero tempo or stp and an empty env are left out rather than written.
    QStringList items;
    if (Tempo != 0)
        items.append(QStringLiteral("tempo=") + Conventions::Format(Tempo, QStringLiteral("0.00")));
    if (stp != 0) items.append(QStringLiteral("stp=") + Conventions::FloatText(stp));
    if (!env.isEmpty()) items.append(QStringLiteral("env=") + CleanField(env));
    QStringList fields = SplitRecord(data);
    fields[kOptionField] = items.join(kItemSeparator);
    data = JoinRecord(fields);
}

void InsertNoteAt(int index, QList<qint32>& Lengs, QStringList& Words, QList<qint32>& Notes,
                  QStringList& Datas) {
    const qsizetype m = Words.size();
    RequireIndex(index, 0, m);
    // All four arrays are sized from Words, so Lengs, Notes and Datas are padded or cut to its
    // length plus one.
    Lengs.resize(m + 1);
    Words.resize(m + 1);
    Notes.resize(m + 1);
    Datas.resize(m + 1);
    // Shifts back to front so no slot is overwritten before it is copied; slot index keeps its old
    // contents for the caller to overwrite.
    for (qsizetype i = m; i > index; --i) {
        Lengs[i] = Lengs[i - 1];
        Words[i] = Words[i - 1];
        Notes[i] = Notes[i - 1];
        Datas[i] = Datas[i - 1];
    }
}

void DeleteNoteAt(int index, QList<qint32>& Lengs, QStringList& Words, QList<qint32>& Notes,
                  QStringList& Datas) {
    // With no lyrics last is -1, so every index throws.
    const qsizetype last = Words.size() - 1;
    RequireIndex(index, 0, last);
    // Arrays shorter than the lyrics would be read past their end.
    for (QList<qint32>* a : {&Lengs, &Notes}) {
        if (a->size() <= last) a->resize(last + 1);
    }
    if (Datas.size() <= last) Datas.resize(last + 1);
    for (qsizetype i = index; i < last; ++i) {
        Lengs[i] = Lengs[i + 1];
        Words[i] = Words[i + 1];
        Notes[i] = Notes[i + 1];
        Datas[i] = Datas[i + 1];
    }
    // The arrays never shrink below one slot: deleting the only note leaves its slot as it was.
    if (last <= 0) return;
    Lengs.resize(last);
    Words.resize(last);
    Notes.resize(last);
    Datas.resize(last);
}

}  // namespace NoteMan
