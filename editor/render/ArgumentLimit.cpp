// Resampler runs the system would refuse to start: an argument, or the arguments together, too long.
#include "ArgumentLimit.h"

#include "Process.h"
#include "RenderBatch.h"

namespace ArgumentLimit {

namespace {

// What the resampler's argument at index (after the program) holds, as its call gives them.
QString ArgumentNamed(qsizetype index) {
    switch (index) {
        case 0:
            return QStringLiteral("原音ファイルのパス");
        case 1:
            return QStringLiteral("出力ファイルのパス");
        case 4:
            return QStringLiteral("フラグ");
        default:
            // After the sample's timing, the intensity and the modulation come the pitch's points.
            return index >= 11 ? QStringLiteral("ピッチデータ") : QStringLiteral("引数");
    }
}

}  // namespace

QString Refusal(const QString& program, const QList<ResamplerCall>& calls, const QStringList& lyrics) {
    for (const ResamplerCall& call : calls) {
        const std::optional<Process::Oversize> over =
            Process::Oversized(QStringList{program} + call.arguments);
        if (!over) continue;
        const QString note = RenderBatch::NoteNamed(call.index, lyrics.value(call.index));
        if (over->argument < 0) {
            return note + QStringLiteral(
                              "リサンプラーの引数が合わせて%1バイトになり、システムの上限%2バイトを"
                              "超えるため、リサンプラーを起動できません。")
                              .arg(over->bytes)
                              .arg(over->limit);
        }
        const qsizetype index = over->argument - 1;
        return note + ArgumentNamed(index) +
               QStringLiteral(
                   "が%1バイトあり、システムが1つの引数に許す%2バイトを超えるため、"
                   "リサンプラーを起動できません。")
                   .arg(over->bytes)
                   .arg(over->limit) +
               (index >= 11 ? QStringLiteral("ピッチの点を減らしてください。") : QString());
    }
    return {};
}

}  // namespace ArgumentLimit
