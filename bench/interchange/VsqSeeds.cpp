// Writes a few VSQ exports and hand-made files into a folder, as seeds for the VSQ fuzz target.
// Usage: vsq_seeds FOLDER
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "VSQ.h"
#include "VsqFile.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vsq_seeds FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    struct Song {
        QList<qint32> lengs, notes;
        QStringList words, datas;
    };
    const Song songs[] = {
        {{1920, 960}, {36, 38}, {QStringLiteral("あ"), QStringLiteral("い")}, {QString(), QString()}},
        {{480, 1000, 1921, 40},
         {40, 36, 45, 47},
         {QStringLiteral("きゃ"), QStringLiteral("R"), QStringLiteral("ふぃ"), QStringLiteral("ん")},
         {QStringLiteral("\t150"), QString(), QStringLiteral("\t80\t\t\t\ttempo=140.567"), QString()}},
        {{7680, 4, 3840},
         {0, 83, 12},
         {QStringLiteral("吐2"), QStringLiteral("漢字かな"), QStringLiteral("a")},
         {QStringLiteral("\t\t\t\t\ttempo=60"), QString(), QStringLiteral("\t127")}},
    };
    int k = 0;
    for (const Song& s : songs) {
        VSQ::WriteVsqFile(120, s.lengs, s.words, s.notes, s.datas,
                          folder + QStringLiteral("/export%1.vsq").arg(k++));
    }
    // Values at the edges of 32 bits: a length of -2^29 file ticks (-2^31 editor ticks) with the next
    // event a tick later, and two adjacent notes near +-2^31 (the file's first byte "M" turns Mode2 on).
    const QByteArray edges[] = {
        "[EventList]\n0=ID#0000\n1920=ID#0001\n1921=ID#0002\n2400=EOS\n[ID#0001]\nType=Anote\n"
        "Length=-536870912\nNote#=60\nLyricHandle=h#0001\n[ID#0002]\nType=Anote\nLength=480\nNote#=60\n",
        "[EventList]\n0=ID#0000\n1920=ID#0001\n2400=ID#0002\n2880=EOS\n[ID#0001]\nType=Anote\nLength=480\n"
        "Note#=2147483671\nLyricHandle=h#0001\n[ID#0002]\nType=Anote\nLength=480\nNote#=-2147483624\n"
        "LyricHandle=h#0002\n[h#0001]\nL0=\"a\",\"a\",0\n[h#0002]\nL0=\"i\",\"i\",0\n",
    };
    for (const QByteArray& text : edges) {
        QFile file(folder + QStringLiteral("/edge%1.vsq").arg(k++));
        if (!file.open(QIODevice::WriteOnly) || file.write(VsqWithText(text, 480)) < 0) return 1;
    }
    return 0;
}
