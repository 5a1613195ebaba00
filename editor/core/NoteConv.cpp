// Note names, frequencies and the quoting and range helpers, with the editor's exact constants.
#include "NoteConv.h"

#include <cmath>

#include "Conventions.h"
#include "RuntimeError.h"

namespace {

// NoteNumber 12 ("C2") and one semitone as a natural-log step; these literals, not exact derivations.
constexpr double kC2 = 65.4063913251497;
constexpr double kSemitone = 0.0577622650466666;
constexpr double kNameOffset = 0.123683437704;

// Each semitone takes two characters, so semitone k sits at k * 2. kNaturals keeps its letters at
// the same places and fills the rest with blanks.
const QString kSharps = QStringLiteral("C C#D D#E F F#G G#A A#B ");
const QString kFlats = QStringLiteral("C DbD EbE F GbG AbA BbB ");
const QString kNaturals = QStringLiteral("C   D   E F   G   A   B ");

// The logarithm is undefined for 0 and below.
double Positive(double f) {
    if (!(f > 0)) throw RuntimeError(ErrInvalidCall);
    return f;
}

}  // namespace

namespace NoteConv {

QString NoteNumberToName(qint32 n) {
    if (n < -12) return {};
    // Adding 12 keeps the dividend non-negative for every n from -12 up, so k is 0 to 11: 60 gives
    // "C6" and -1 gives "B0".
    const qint64 k = (qint64(n) + 12) % 12;
    const qint64 octave = qint64(std::floor(double(n) / 12.0)) + 1;
    return kSharps.mid(k * 2, 2).trimmed() + QString::number(octave);
}

qint16 NoteNameToNumber(const QString& name) {
    if (name.isEmpty()) return -1;
    const QChar second = name.size() > 1 ? name[1] : QChar();
    const QString& table = second == u'b' ? kFlats : second == u'#' ? kSharps : kNaturals;
    // Naturals are matched on the letter alone, the others on two characters.
    const qsizetype partLength = &table == &kNaturals ? 1 : 2;
    const double octave = Conventions::RoundHalfEven(Conventions::Val(name.mid(partLength)));
    const qsizetype p = table.indexOf(name.left(partLength)) + 1;
    // Halving the slot index gives the semitone: for "C#4", "C#" is found at 2, so p is 3 and the
    // result is 1 + 48 - 12 = 37, the inverse of NoteNumberToName.
    return Conventions::CInt(double((p - 1) / 2) + octave * 12 - 12);
}

double NoteNumberToFreq(double n) { return kC2 * std::pow(2.0, (n - 12) / 12); }

qint32 FreqToNoteNumber(double f) {
    // Rounds half up to the nearest semitone, counted from NoteNumber 12.
    return Conventions::CLng(std::floor(std::log(Positive(f) / kC2) / kSemitone + 0.5) + 12);
}

double FreqToNoteNumberExact(double f) { return std::log(Positive(f) / kC2) / kSemitone + 12; }

QString FreqToNoteName(double f) {
    // Works from the base-2 logarithm of f rather than from kC2, then names the floored number.
    const double n = std::floor(12 * std::log(Positive(f)) / std::log(2.0) + kNameOffset - 60);
    return NoteNumberToName(Conventions::CLng(n));
}

QString QuoteText(const QString& text) {
    // Text that already starts or ends with a quote comes back unchanged, and empty text becomes
    // two quotes.
    if (text.startsWith(u'"') || text.endsWith(u'"')) return text;
    return u'"' + text + u'"';
}

bool InRange(double a, double x, double b, qint16 strict) {
    // The bounds may come in either order. A strict of 0 includes them, and any other value
    // excludes them.
    const double lo = std::min(a, b), hi = std::max(a, b);
    return strict == 0 ? lo <= x && x <= hi : lo < x && x < hi;
}

}  // namespace NoteConv
