// Writes a few VSQ exports into a folder, as seeds for the VSQ fuzz target. Usage: vsq_seeds FOLDER
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "VSQ.h"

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
    return 0;
}
