// Timing corrections of one note record: the automatic pre-utterance, overlap, start point and envelope
// fit, the stretch of the bank's values by pitch, and storing an edited envelope.
#include "NoteCorrection.h"

#include <cmath>

#include "Conventions.h"
#include "NoteConv.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RenderValues.h"
#include "SampleFiles.h"

namespace NoteCorrection {

namespace {

const QString kEnv = QStringLiteral("env");

// Down to a multiple of 0.001 ms, scaled in single precision so that 12.345 stays 12.345.
QString Thousandths(float ms) {
    return Conventions::FloatText(Conventions::CSng(std::floor(double(ms * 1000.0f)) / 1000));
}

// a * b / c as the note lengths and their scale factors are kept.
float Scaled(double a, double b, double c) { return Conventions::CSng(Conventions::Divide(a * b, c)); }

}  // namespace

bool AutoCorrectNote(qint32 i, float tempo, const QList<qint32>& Notes, const QList<qint32>& Lengs,
                     const QStringList& Words, QStringList& Datas) {
    const qint32 count = qint32(Words.size());
    if (i < 0 || i >= count) return false;
    const auto length = [&](qint32 k) { return Scaled(Lengs[k], 31.25, tempo); };
    const auto effective = [&](qint32 k, float& pre, float& ovl) {
        OtoSettings::GetNotePreOverlap(Datas[k], Notes[k], Words[k], pre, ovl);
    };

    const float Li = length(i);
    float pre = 0, ovl = 0;
    effective(i, pre, ovl);
    float stp = float(Conventions::Val(NoteMan::GetNoteOption(Datas[i], QStringLiteral("stp"))));
    const float pre0 = pre, ovl0 = ovl, stp0 = stp;

    // The consonant may take at most half of the previous note; what it loses moves the start.
    if (i >= 1) {
        const float Lp = length(i - 1);
        if (pre - ovl > Lp / 2) {
            const float g = Scaled(Lp, 0.5, pre - ovl);
            stp = Conventions::CSng(stp + (1 - g) * double(pre));
            pre = Conventions::CSng(double(pre) * g);
            ovl = Conventions::CSng(double(ovl) * g);
        }
    }
    float preN = 0, ovlN = 0;
    if (i + 1 < count) {
        float Ln = length(i + 1);
        effective(i + 1, preN, ovlN);
        if (preN - ovlN > Li / 2) {
            const float h = Scaled(Li, 0.5, preN - ovlN);
            preN = Conventions::CSng(double(preN) * h);
            ovlN = Conventions::CSng(double(ovlN) * h);
        }
        float preNN = 0, ovlNN = 0;
        if (i + 2 < count) {
            effective(i + 2, preNN, ovlNN);
            if (preNN - ovlNN > Ln / 2) {
                const float q = Scaled(Ln, 0.5, preNN - ovlNN);
                preNN = Conventions::CSng(double(preNN) * q);
                ovlNN = Conventions::CSng(double(ovlNN) * q);
            }
        }
        if (ovlNN - preNN < 0) Ln = Conventions::CSng(double(Ln) - preNN + ovlNN);
        if (ovlN - preN > Ln) ovlN = Conventions::CSng(double(preN) + Ln);
    }
    const float Le = ovlN - preN < 0 ? Conventions::CSng(double(Li) - preN + ovlN) : Li;
    if (ovl - pre > Le) ovl = Conventions::CSng(double(pre) + Le);

    QString record = Datas[i];
    NoteMan::SetNoteOption(record, QStringLiteral("stp"), Thousandths(stp));
    QStringList fields = NoteMan::SplitRecord(record);
    fields[0] = Thousandths(pre) + u':' + Thousandths(ovl);
    record = NoteMan::JoinRecord(fields);
    const QString env = NoteMan::GetNoteOption(record, kEnv);
    QString fitted = env;
    RenderValues::FitEnvelope(fitted, Conventions::CLng(double(Li) + pre - preN + ovlN));
    const bool envChanged = fitted != env;
    if (envChanged) NoteMan::SetNoteOption(record, kEnv, fitted);

    // A note that needs nothing keeps its record as it was, byte for byte.
    const bool changed = envChanged || pre != pre0 || ovl != ovl0 || stp != stp0;
    if (changed) Datas[i] = record;
    return changed;
}

bool StretchNote(qint32 i, const QString& voiceDir, const QList<qint32>& Notes, const QStringList& Words,
                 QStringList& Datas) {
    float pre = 0, ovl = 0;
    const QStringList entry = OtoSettings::GetOtoPreOverlap(Notes[i], Words[i], pre, ovl);
    FrqHeader header;
    QList<double> table;
    if (!SampleFiles::ReadFrqTable(header, table, voiceDir + u'\\' + entry.value(0))) return false;
    const double ratio = header.averageFreq / NoteConv::NoteNumberToFreq(Notes[i]);
    NoteMan::SetPreOverlap(Datas[i], Conventions::CSng(pre * ratio), Conventions::CSng(ovl * ratio));
    return true;
}

void StoreEnvelope(QString& record, const QString& env, const QString& pre, const QString& ovl) {
    // A TAB or line break typed into a box would split the record.
    const QString value = NoteMan::CleanField(env);
    QStringList fields = NoteMan::SplitRecord(record);
    QStringList items = fields[5].isEmpty() ? QStringList() : fields[5].split(NoteMan::kItemSeparator);
    bool found = false;
    for (QString& item : items) {
        if (!item.startsWith(QStringLiteral("env="))) continue;
        item = value.isEmpty() ? QString() : QStringLiteral("env=") + value;
        found = true;
    }
    if (!value.isEmpty() && !found) items << QStringLiteral("env=") + value;
    fields[5] = items.join(NoteMan::kItemSeparator);
    fields[0] = NoteMan::CleanField(pre) + u':' + NoteMan::CleanField(ovl);
    record = NoteMan::JoinRecord(fields);
}

}  // namespace NoteCorrection
