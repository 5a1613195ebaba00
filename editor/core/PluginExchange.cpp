// The text a plug-in is handed for a range of notes, and the merge of its answer into the song.
#include "PluginExchange.h"

#include <QHash>
#include <algorithm>

#include "Codepage.h"
#include "Conventions.h"
#include "NoteMan.h"
#include "SongScript.h"
#include "TextFile.h"

namespace NoteMan {
namespace {

QString Section(const QString& header, qint32 k, const QList<qint32>& Lengs, const QStringList& Words,
                const QList<qint32>& Notes, const QStringList& Datas) {
    return FormatNoteSection(header, Lengs.value(k), Words[k], Notes.value(k), Datas.value(k));
}

// A numbered section's head: its first four characters read as a number.
bool IsNumberedHead(const QString& piece) {
    double x = 0;
    return IsDecimalNumber(piece.left(4), x);
}

// Removes note j; the only note goes too, leaving an empty song with its one spare element.
void DeleteAnswerNote(qint32 j, QList<qint32>& Lengs, QStringList& Words, QList<qint32>& Notes,
                      QStringList& Datas) {
    if (Words.size() > 1) {
        DeleteNoteAt(j, Lengs, Words, Notes, Datas);
        return;
    }
    Words.clear();
    Lengs = {0};
    Notes = {0};
    Datas = {QString()};
}

// The plug-in reads and writes its file in CP932, so a value with a character CP932 has not reaches
// it with "?" in its place. A line that comes back in its section exactly as the plug-in was shown it
// keeps the song's own text: a plug-in that left a value alone cannot replace it by its "?" form.
QString KeepValuesShownChanged(const QString& answer, const QString& sent) {
    QHash<QString, QString> original;  // section head, LF, line as shown -> line as sent
    QHash<QString, bool> ambiguous;
    QString head;
    for (const QString& line : TextFile::SplitLines(sent)) {
        if (line.startsWith(u"[#")) head = line;
        const QString shown = Codepage::Shown(line);
        if (shown == line) continue;
        const QString key = head + u'\n' + shown;
        if (original.contains(key) && original[key] != line) ambiguous[key] = true;
        original[key] = line;
    }
    if (original.isEmpty()) return answer;
    QString kept;
    bool restored = false;
    head.clear();
    for (const QString& line : TextFile::SplitLines(answer)) {
        if (line.startsWith(u"[#")) head = line;
        const QString key = head + u'\n' + line;
        const bool keep = original.contains(key) && !ambiguous.value(key);
        restored = restored || keep;
        kept += (keep ? original[key] : line) + QStringLiteral("\r\n");
    }
    return restored ? kept : answer;
}

}  // namespace

QString PluginExchangeText(const QString& VoiceDir, const QString& CacheDir, qint32 first, qint32 last,
                           float tempo, const QList<qint32>& Lengs, const QStringList& Words,
                           const QList<qint32>& Notes, const QStringList& Datas) {
    const qint32 kLast = qint32(Words.size()) - 1;
    QString text = QStringLiteral("[#SETTING]\r\nTempo=") +
                   Conventions::Format(tempo, QStringLiteral("0.00")) + QStringLiteral("\r\nVoiceDir=") +
                   VoiceDir + QStringLiteral("\r\nCacheDir=") + CacheDir + QStringLiteral("\r\n");
    // A range beyond the song still shows the last note as the one before it.
    if (first > 0 && first - 1 <= kLast) {
        text += Section(QStringLiteral("PREV"), first - 1, Lengs, Words, Notes, Datas);
    }
    for (qint32 k = std::max(first, 0); k <= last && k <= kLast; ++k) {
        text += Section(QStringLiteral("%1").arg(k, 4, 10, QChar(u'0')), k, Lengs, Words, Notes, Datas);
    }
    if (last + 1 <= kLast) text += Section(QStringLiteral("NEXT"), last + 1, Lengs, Words, Notes, Datas);
    return text;
}

void ApplyPluginAnswer(const QString& answer, qint32 first, qint32& last, QList<qint32>& Lengs,
                       QStringList& Words, QList<qint32>& Notes, QStringList& Datas) {
    const auto kLast = [&] { return qint32(Words.size()) - 1; };
    const auto merge = [&](const QString& piece, qint32 k) {
        ParseNoteSection(piece, Lengs[k], Words[k], Notes[k], Datas[k]);
    };
    // Arrays that fell behind the lyrics would be read past their end.
    for (QList<qint32>* a : {&Lengs, &Notes}) a->resize(std::max(a->size(), Words.size()));
    Datas.resize(std::max(Datas.size(), Words.size()));
    qint32 j = first;
    const QStringList pieces = answer.split(QStringLiteral("[#"));
    // The text before the first head is no section, whatever it begins with.
    for (qsizetype p = 1; p < pieces.size(); ++p) {
        const QString& piece = pieces[p];
        if (piece.startsWith(u"DELETE")) {
            if (j <= kLast() && j <= last) {
                DeleteAnswerNote(j, Lengs, Words, Notes, Datas);
                --last;
            }
        } else if (piece.startsWith(u"PREV")) {
            if (first >= 1 && first - 1 <= kLast()) merge(piece, first - 1);
        } else if (piece.startsWith(u"NEXT")) {
            if (last + 1 <= kLast() && last + 1 >= 0) merge(piece, last + 1);
        } else if (piece.startsWith(u"SETTING")) {
            continue;
        } else if (piece.startsWith(u"INSERT") || IsNumberedHead(piece)) {
            const bool insert = piece.startsWith(u"INSERT");
            if (j < 0 || j > kLast() + 1) continue;
            // A numbered section past the range's end, or past the song's end, adds a note.
            if (insert || j == last + 1 || j > kLast()) {
                InsertNoteAt(j, Lengs, Words, Notes, Datas);
                ++last;
            }
            merge(piece, j);
            ++j;
        }
    }
}

QString RunPluginExchange(const PluginRunner& go, const QString& pName, const QString& VoiceDir,
                          const QString& CacheDir, qint32 first, qint32& last, float tempo,
                          QList<qint32>& Lengs, QStringList& Words, QList<qint32>& Notes,
                          QStringList& Datas) {
    const QString text =
        PluginExchangeText(VoiceDir, CacheDir, first, last, tempo, Lengs, Words, Notes, Datas);
    const QString answer = go ? go(pName, text) : QString();
    if (answer.isEmpty() || answer == text) return {};
    ApplyPluginAnswer(KeepValuesShownChanged(answer, text), first, last, Lengs, Words, Notes, Datas);
    return QStringLiteral("True");
}

}  // namespace NoteMan
