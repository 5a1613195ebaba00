// Note record, option and flag operations on plain texts, the rest test, and one-slot array shifts.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace NoteMan {

// The two-character separator between option items (a backslash and the letter n, not a line break).
inline const QString kItemSeparator = QStringLiteral("\\n");
inline constexpr int kRecordFields = 6;

// CR, LF and TAB become blanks: they would split a record, a song script line or a history line.
QString CleanField(const QString& text);

// Splits a record at TAB into exactly six fields (missing ones empty, further ones dropped).
QStringList SplitRecord(const QString& record);
QString JoinRecord(const QStringList& fields);

QString GetNoteOption(const QString& record, const QString& key);
QString GetOptionItem(const QString& options, const QString& key);
void SetNoteOption(QString& record, const QString& key, const QString& value);
void SetOptionItem(QString& options, const QString& key, const QString& value);

void SetPreOverlap(QString& record, float pre, float overlap);
void SetNoteParams(QString& record, qint16 intensity, qint16 modulation, const QString& flags);

QString GetFlagValue(const QString& flags, const QString& letter);
QString CutFlag(QString& flags, const QString& letter);

bool IsRest(const QString& lyric);
// One of the 16 small kana that join the character before them into one mora.
bool IsSmallKana(QChar c);
// The UTF-16 units of the character at pos: 2 for a character beyond the basic plane (a surrogate
// pair), else 1; 0 at the end of text.
qsizetype CharLength(const QString& text, qsizetype pos);
// The UTF-16 units of the mora at pos: its character, and a small kana right after it.
qsizetype MoraLength(const QString& text, qsizetype pos);

// The tempo, start point and envelope options of a record (the main window's public operations).
void GetOptions(const QString& data, float& Tempo, float& stp, QString& env);
void SetOptions(QString& data, float Tempo, float stp, const QString& env);
bool GetNoteTempo(const QString& data, float& tempo);

// Open or close one slot of the four arrays; the count of notes is the caller's.
void InsertNoteAt(int index, QList<qint32>& Lengs, QStringList& Words, QList<qint32>& Notes,
                  QStringList& Datas);
void DeleteNoteAt(int index, QList<qint32>& Lengs, QStringList& Words, QList<qint32>& Notes,
                  QStringList& Datas);

}  // namespace NoteMan
