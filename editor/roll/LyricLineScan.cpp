// Reads a lyric entry line into its words, each with the length and pitch its tokens left in force.
#include "LyricLineScan.h"

#include "Conventions.h"
#include "NoteConv.h"
#include "NoteMan.h"

namespace LyricLineScan {

namespace {

constexpr qint32 kC4 = 36;

// The line is read as characters, texts of one or two UTF-16 units: a character beyond the basic
// plane is one word like any other.
bool Is(const QString& c, char16_t ch) { return c.size() == 1 && c[0] == ch; }
bool IsDigit(const QString& c) { return c.size() == 1 && c[0] >= u'0' && c[0] <= u'9'; }
bool IsNoteLetter(const QString& c) { return c.size() == 1 && c[0] >= u'A' && c[0] <= u'G'; }
bool IsSmallKana(const QString& c) { return c.size() == 1 && NoteMan::IsSmallKana(c[0]); }

QStringList Characters(const QString& s) {
    QStringList characters;
    for (qsizetype i = 0, step = 0; i < s.size(); i += step) {
        step = NoteMan::CharLength(s, i);
        characters.append(s.mid(i, step));
    }
    return characters;
}

// The ticks of a "/L" number; 0 for a number outside the table.
qint32 LengthOf(const QString& n) {
    static const struct {
        const char* n;
        qint32 ticks;
    } table[] = {{"1", 7680}, {"2", 3840}, {"3", 2560}, {"4", 1920},  {"6", 1280},
                 {"8", 960},  {"12", 640}, {"16", 480}, {"24", 320}, {"32", 240}};
    for (const auto& entry : table) {
        if (n == QLatin1String(entry.n)) return entry.ticks;
    }
    return 0;
}

}  // namespace

std::vector<LyricWord> Scan(const QString& line, qint32 defaultLength) {
    const QStringList s = Characters(Conventions::Trim(line));
    const qsizetype n = s.size();
    // Positions count from 1 as the line is read: at(i) is the i-th character.
    const auto at = [&](qsizetype i) { return s[i - 1]; };
    qint32 length = defaultLength;
    qint32 note = kC4;
    std::vector<LyricWord> words;
    for (qsizetype i = 1; i <= n; ++i) {
        const QString c = at(i);
        if (Is(c, u'/') && i < n) {
            const QString d = at(++i);
            if (IsNoteLetter(d)) {
                if (i < n) {
                    QString x = at(++i);
                    QString accidental;
                    if ((Is(x, u'#') || Is(x, u'b')) && i < n) {
                        accidental = x;
                        x = at(++i);
                    }
                    if (IsDigit(x)) {
                        const qint32 t = NoteConv::NoteNameToNumber(d + accidental + x);
                        if (t >= 0) note = t;
                    }
                }
            } else if (Is(d, u'L')) {
                if (i < n) {
                    QString m = at(++i);
                    if (i < n && IsDigit(at(i + 1))) m += at(++i);
                    if (const qint32 ticks = LengthOf(m)) length = ticks;
                }
            }
            continue;
        }
        if (Is(c, u' ')) continue;
        QString w;
        if (i < n && Is(c, u'"')) {
            ++i;
            while (!Is(at(i), u'"')) {
                w += at(i);
                ++i;
                if (i >= n) break;
            }
        } else if (i < n && IsSmallKana(at(i + 1))) {
            w = c + at(++i);
        } else {
            w = c;
        }
        words.push_back({w, length, note});
    }
    return words;
}

}  // namespace LyricLineScan
