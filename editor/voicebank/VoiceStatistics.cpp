// The statistics text of a voice bank's profile: its WAV samples, their size, their tables' share and
// average pitch. Widget-free; the caller lets events run between files and may stop the scan.
#include "VoiceStatistics.h"

#include "Conventions.h"
#include "FolderFiles.h"
#include "Fs.h"
#include "NoteConv.h"
#include "SampleFiles.h"

namespace VoiceStatistics {

QString Grouped(qint64 value) {
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
    return value < 0 ? u'-' + digits : digits;
}

QString Text(const QString& folder, Scan& scan, const std::function<void()>& betweenFiles,
             const std::function<bool()>& stop) {
    for (const QString& name : Fs::List(folder, QStringLiteral("*")))
        if (name.right(4).compare(QStringLiteral(".wav"), Qt::CaseInsensitive) == 0) scan.samples << name;
    for (const QString& sub : Fs::List(folder, QStringLiteral("*"), true)) {
        if (stop()) break;
        for (const QString& name : Fs::List(folder + u'\\' + sub, QStringLiteral("*.wav"))) {
            scan.samples << sub + u'\\' + name;
            betweenFiles();
        }
    }
    // Most banks lack most tables: each folder is listed once instead of once per missing table.
    FolderFiles tables;
    for (qsizetype i = 0; i < scan.samples.size(); ++i) {
        if (stop()) break;
        const QString path = folder + u'\\' + scan.samples[i];
        ++scan.counted;
        scan.totalSize += std::max<qint64>(0, Fs::Size(path));
        FrqHeader header;
        QList<double> data;
        const QString table = SampleFiles::FrqTableName(path);
        if (!table.isEmpty() && tables.Contains(table) && SampleFiles::ReadFrqTable(header, data, path)) {
            scan.frequencySum += header.averageFreq;
            ++scan.withTable;
        }
        betweenFiles();
    }
    QString frequency = QStringLiteral("unknown");
    if (scan.withTable > 0) {
        double average = scan.frequencySum / scan.withTable;
        frequency = Conventions::Format(average, QStringLiteral("0.0")) + QStringLiteral(" Hz (") +
                    NoteConv::FreqToNoteName(average) + u')';
    }
    const QString share =
        scan.counted == 0
            ? QStringLiteral("unknown")
            : Conventions::Format(double(scan.withTable) / scan.counted * 100, QStringLiteral("0.0")) + u'%';
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("voices : ") + QString::number(scan.counted) + crlf + QStringLiteral("size : ") +
           Grouped(scan.totalSize) + QStringLiteral("bytes") + crlf + QStringLiteral("uses : ") + share +
           crlf + QStringLiteral("freq avg : ") + frequency + crlf;
}

}  // namespace VoiceStatistics
