// Sung notes whose lyric finds no sample in the voice bank: a render cannot sing them.
#include "MissingSamples.h"

#include <algorithm>

#include "RenderBatch.h"

namespace MissingSamples {

namespace {

// A message box shows every line; a song of many such notes names the first ones and counts the rest.
constexpr qsizetype kNamed = 10;

}  // namespace

QString Refusal(const QList<qint32>& notes, const QStringList& lyrics) {
    if (notes.isEmpty()) return {};
    QString text = QStringLiteral(
        "次のノートの歌詞に合う原音ファイルが原音フォルダにありません。"
        "歌詞か原音フォルダを確認してください。");
    for (qsizetype k = 0; k < std::min(notes.size(), kNamed); ++k)
        text += u'\n' + RenderBatch::NoteLabel(notes[k], lyrics.value(notes[k]));
    if (notes.size() > kNamed) text += QStringLiteral("\nほか%1個のノート").arg(notes.size() - kNamed);
    return text;
}

}  // namespace MissingSamples
