// Writing the song script, the editor's own project file (also the crash-recovery file).
#include "SongScript.h"

#include "Conventions.h"
#include "NoteMan.h"
#include "TextFile.h"

namespace NoteMan {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

void Line(QString& out, const QString& key, const QString& value) { out += key + u'=' + value + kCrLf; }

// Only whole keys are renamed, so "tempo" inside another key or a value stays as it is.
QString OptionLines(const QString& options) {
    QStringList lines;
    for (const QString& item : options.split(kItemSeparator)) {
        const qsizetype eq = item.indexOf(u'=');
        QString key = eq < 0 ? item : item.left(eq);
        if (key == u"tempo") {
            key = QStringLiteral("Tempo");
        } else if (key == u"env") {
            key = QStringLiteral("Envelope");
        } else if (key == u"stp") {
            key = QStringLiteral("StartPoint");
        }
        QString line = eq < 0 ? key : key + item.mid(eq);
        lines.append(line.replace(u' ', u','));
    }
    return lines.join(kCrLf) + kCrLf;
}

QString PitchLines(const QString& pitches) {
    QStringList items = pitches.split(u' ');
    const bool quantized = items[0].contains(u'Q');
    items[0] = Conventions::DoubleText(Conventions::Val(items[0]));
    return QStringLiteral("PBType=") + (quantized ? QStringLiteral("5") : QStringLiteral("OldData")) + kCrLf +
           QStringLiteral("Piches=") + items.join(u',') + kCrLf;
}

}  // namespace

QString FormatNoteSection(const QString& header, qint32 length, const QString& lyric, qint32 note,
                          const QString& record) {
    const QStringList f = SplitRecord(record);
    QString out = QStringLiteral("[#") + header + u']' + kCrLf;
    Line(out, QStringLiteral("Length"), QString::number(length / 4));
    Line(out, QStringLiteral("Lyric"), lyric);
    Line(out, QStringLiteral("NoteNum"), QString::number(qint64(note) + 24));
    if (!f[0].isEmpty()) {
        const QStringList preOvl = f[0].split(u':');
        Line(out, QStringLiteral("PreUtterance"), preOvl[0]);
        if (preOvl.size() > 1 && !preOvl[1].isEmpty()) Line(out, QStringLiteral("VoiceOverlap"), preOvl[1]);
    }
    if (!f[1].isEmpty()) Line(out, QStringLiteral("Intensity"), f[1]);
    if (!f[2].isEmpty()) Line(out, QStringLiteral("Moduration"), f[2]);
    if (!f[3].isEmpty()) out += PitchLines(f[3]);
    if (!f[4].isEmpty()) Line(out, QStringLiteral("Flags"), f[4]);
    if (!f[5].isEmpty()) out += OptionLines(f[5]);
    return out;
}

void WriteSongScript(const QString& path, const QString& ProjectName, const QString& VoiceDir,
                     const QString& OutFile, const QString& CacheDir, const QString& Tool1,
                     const QString& Tool2, const QString& Flags, float Tempo, bool mode2,
                     const QList<qint32>& Lengs, const QStringList& Words, const QList<qint32>& Notes,
                     const QStringList& Datas) {
    QString out = QStringLiteral("[#SETTING]") + kCrLf;
    Line(out, QStringLiteral("Tempo"), Conventions::Format(Tempo, QStringLiteral("0.00")));
    Line(out, QStringLiteral("Tracks"), QStringLiteral("1"));
    Line(out, QStringLiteral("ProjectName"), ProjectName);
    Line(out, QStringLiteral("VoiceDir"), VoiceDir);
    Line(out, QStringLiteral("OutFile"), OutFile);
    Line(out, QStringLiteral("CacheDir"), CacheDir);
    Line(out, QStringLiteral("Tool1"), Tool1);
    Line(out, QStringLiteral("Tool2"), Tool2);
    if (mode2) Line(out, QStringLiteral("Mode2"), QStringLiteral("True"));
    if (!Flags.isEmpty()) Line(out, QStringLiteral("Flags"), Flags);
    for (qsizetype i = 0; i < Words.size(); ++i) {
        out += FormatNoteSection(QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')), Lengs.value(i), Words[i],
                                 Notes.value(i), Datas.value(i));
    }
    out += QStringLiteral("[#TRACKEND]") + kCrLf;
    TextFile::WriteAnsiTextAtomic(path, out);
}

}  // namespace NoteMan
