// Fitting a Mode2 curve into its note: what stays byte for byte, the scaling, merging and errors.
#include <gtest/gtest.h>

#include "NormalizePBW.h"
#include "NoteMan.h"
#include "RuntimeError.h"

namespace {

const QString S = NoteMan::kItemSeparator;

QString Curve(const QString& options) { return QStringLiteral("20:10\t80\t\t\tg-5\t") + options; }

TEST(NormalizePBWTest, CurvesInsideTheNoteStayByteForByte) {
    const QString cases[] = {
        Curve(QStringLiteral("VBR=65 180 35")),
        Curve(QStringLiteral("PBW=100 100") + S + QStringLiteral("PBY=10 0")),
        Curve(QStringLiteral("PBS=-40;5") + S + QStringLiteral("PBW=80") + S + QStringLiteral("PBY=3")),
        // The last point exactly at the end (125 ms) counts as inside.
        Curve(QStringLiteral("PBS=25") + S + QStringLiteral("PBW=50  50") + S + QStringLiteral("PBY=,,")),
        QStringLiteral("\t\t\t\t\tPBS=0"),
    };
    for (const QString& record : cases) {
        QString data = record;
        qint32 leng = 480;
        float tempo = 120;
        NormalizePBW(leng, data, tempo);
        EXPECT_EQ(data, record) << record.toStdString();
    }
}

TEST(NormalizePBWTest, ScalesMergesAndAverages) {
    struct Case {
        QString options, expected;
    };
    const QString pbm = S + QStringLiteral("PBM=s r j");
    const Case cases[] = {
        // L = 125 ms, g = 0.625: 62.5 rounds to even.
        {QStringLiteral("PBS=0") + S + QStringLiteral("PBW=100 100") + S + QStringLiteral("PBY=10 0"),
         QStringLiteral("PBS=0") + S + QStringLiteral("PBW=62 63") + S + QStringLiteral("PBY=10 0")},
        // The start scales too and keeps its height; W(0) is measured from the new start, and empty
        // heights come back as 0.
        {QStringLiteral("PBS=-50;7") + S + QStringLiteral("PBW=150 150"),
         QStringLiteral("PBS=-25;7") + S + QStringLiteral("PBW=75 75") + S + QStringLiteral("PBY=0 0")},
        // Points 1 and 2 both land on 5 ms: one point with the average height; PBM keeps its items.
        {QStringLiteral("PBS=0") + S + QStringLiteral("PBW=10 1 240") + S + QStringLiteral("PBY=4 7 2") + pbm,
         QStringLiteral("PBS=0") + S + QStringLiteral("PBW=5 120") + S + QStringLiteral("PBY=5.5 2") + pbm},
    };
    for (const Case& c : cases) {
        QString data = Curve(c.options);
        qint32 leng = 480;
        float tempo = 120;
        NormalizePBW(leng, data, tempo);
        EXPECT_EQ(data, Curve(c.expected)) << c.options.toStdString();
    }
}

TEST(NormalizePBWTest, ErrorsLeaveTheRecordUntouched) {
    struct Case {
        QString options;
        float tempo;
        int error;
    };
    const Case cases[] = {
        {QStringLiteral("PBS=0") + S + QStringLiteral("PBW=40000") + S + QStringLiteral("PBY=1"), 120,
         ErrOverflow},
        {QStringLiteral("PBS=-40000;2") + S + QStringLiteral("PBW=80"), 120, ErrOverflow},
        {QStringLiteral("PBS=0") + S + QStringLiteral("PBW=100 100"), 0, ErrDivZero},
    };
    for (const Case& c : cases) {
        const QString record = Curve(c.options);
        QString data = record;
        qint32 leng = 480;
        float tempo = c.tempo;
        try {
            NormalizePBW(leng, data, tempo);
            ADD_FAILURE() << "no error for " << c.options.toStdString();
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), c.error) << c.options.toStdString();
        }
        EXPECT_EQ(data, record);
    }
}

}  // namespace
