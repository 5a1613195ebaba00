// The statistics text of a voice bank's profile: its WAV samples, their size, their tables' share and
// average pitch. Widget-free; the caller lets events run between files and may stop the scan.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace VoiceStatistics {

struct Scan {
    QStringList samples;  // relative to the folder, as found so far
    qint64 totalSize = 0;  // 64-bit, so banks above 2 GiB are counted
    int counted = 0;
    int withTable = 0;
    double frequencySum = 0;
};

// Scans folder; between files calls betweenFiles (event pumping), and stops at the next entry once
// stop() answers true. scan receives what was found (the samples list grows as the scan goes).
QString Text(const QString& folder, Scan& scan, const std::function<void()>& betweenFiles,
             const std::function<bool()>& stop);

// "#,##0" for a whole number.
QString Grouped(qint64 value);

}  // namespace VoiceStatistics
