// The main window's piano roll: view commands, the background, the notes and their curve-view overlays.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <exception>

#include "Conventions.h"
#include "EnvelopeText.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "GlobalSettings.h"
#include "NoteMan.h"
#include "NoteOverlays.h"
#include "OtoSettings.h"
#include "PictureBox.h"
#include "ScrollBar.h"
#include "StatusBar.h"
#include "Twips.h"
#include "VbColor.h"

namespace {

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

const QString kUnexpectedError = Text(u"予期せぬエラー");
// Colours for the vibrato handle frame, the old pitch line traced in Mode2, and the overlap
// warning box.
constexpr qint32 kHandleGrey = VbColor::Rgb(96, 96, 96);
constexpr qint32 kTraceGrey = VbColor::Rgb(128, 128, 128);
constexpr qint32 kWarningFill = VbColor::Rgb(255, 255, 224);
constexpr qint32 kWarningRed = VbColor::Rgb(255, 0, 0);

// The lines joining the points in turn.
QList<QLineF> Joined(const std::vector<QPointF>& points) {
    // n points give n-1 segments, and fewer than two points give an empty list.
    QList<QLineF> lines;
    if (points.size() < 2) return lines;
    lines.reserve(qsizetype(points.size()) - 1);
    for (size_t k = 1; k < points.size(); ++k) lines.append(QLineF(points[k - 1], points[k]));
    return lines;
}

// Two-decimal text used for tempo labels; for example, 132 prints as "132.00".
QString Fixed2(double value) { return Conventions::Format(value, QStringLiteral("0.00")); }

// The pencil tool's pointer over the roll.
QCursor PencilCursor() {
    // Draws a 32x32 pencil in code. The hot spot (3, 28) is its tip at the lower left.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 220, 120));
    const QPointF body[] = {{3, 28}, {6, 20}, {22, 4}, {27, 9}, {11, 25}};
    p.drawPolygon(body, 5);
    p.drawLine(QPointF(6, 20), QPointF(11, 25));
    return QCursor(pixmap, 3, 28);
}

}  // namespace

void Form1::ConnectRollHandlers() {
    OnTriggered(mnZoomIn, &Form1::mnZoomIn_Click);
    OnTriggered(mnZoomOut, &Form1::mnZoomOut_Click);
    OnTriggered(mnHeightLarge, &Form1::mnHeightLarge_Click);
    OnTriggered(mnHeightSmall, &Form1::mnHeightSmall_Click);
    OnTriggered(mnMeasure4, &Form1::mnMeasure4_Click);
    OnTriggered(mnMeasure3, &Form1::mnMeasure3_Click);
    // The handler decides the check mark itself, from the state before the click.
    connect(mnShowCurve, &QAction::triggered, this, [this](bool checked) {
        // Example: clicking an unchecked item makes Qt check it, this line unchecks it again, and
        // the handler then sets it to checked.
        mnShowCurve->setChecked(!checked);
        mnShowCurve_Click();
    });
    connect(cmdZoomIn, &QPushButton::clicked, this, [this] { cmdZoomIn_Click(); });
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] { cmdZoomOut_Click(); });
    connect(cmdHeightLarge, &QPushButton::clicked, this, [this] { cmdHeightLarge_Click(); });
    connect(cmdHeightSmall, &QPushButton::clicked, this, [this] { cmdHeightSmall_Click(); });
    // A check box's Click also follows changes made by code.
    connect(chkCurve, &QCheckBox::toggled, this, [this] { chkCurve_Click(); });
    connect(chkView, &QCheckBox::toggled, this, [this] { chkView_Click(); });
    connect(chkTraceMode, &QCheckBox::toggled, this, [this] { chkTraceMode_Click(); });
    // optMode[1] is the pencil mode that IsPencilMode and optMode_Click check.
    for (size_t k = 0; k < optMode.size(); ++k) {
        connect(optMode[k], &QRadioButton::clicked, this, [this, k] { optMode_Click(int(k)); });
    }
    // Only panel 4 reacts, in StatusBar1_PanelClick.
    connect(StatusBar1, &StatusBar::PanelClick, this, [this](int index) { StatusBar1_PanelClick(index); });
}

// ---- View state ----

RollView Form1::View() const {
    // A snapshot of zoom, heights, scroll positions and canvas size, handed to the layout helpers
    // so that one draw pass uses the same values throughout.
    RollView v;
    v.Zoom = Zoom;
    v.RowHeight = RowHeight;
    v.RulerHeight = RulerHeight;
    v.HScroll = HScroll1->Value();
    v.VScroll = VScroll1->Value();
    v.Width = Picture2->ScaleWidth();
    v.Height = Picture2->ScaleHeight();
    return v;
}

bool Form1::CurveView() const { return mnShowCurve->isChecked(); }

// A Shift value of exactly 4 also selects the pencil, as does the second mode button.
bool Form1::IsPencilMode(int Shift) const { return Shift == 4 || optMode[1]->isChecked(); }

// Zoom falls by 1 down to 1, then takes one last step to 0.5, which disables zoom in. Example: 3,
// 2, 1, 0.5. Every call enables zoom out again.
void Form1::mnZoomIn_Click() {
    TrapErrors([this] {
        if (Zoom > 1) {
            Zoom -= 1;
        } else if (Zoom > 0.5f) {
            Zoom = 0.5f;
            mnZoomIn->setEnabled(false);
            cmdZoomIn->setEnabled(false);
        }
        mnZoomOut->setEnabled(true);
        cmdZoomOut->setEnabled(true);
        RedrawAll();
    });
}

// Reverses zoom in: 0.5 goes back to 1, then zoom rises by 1 up to 8, where zoom out is disabled.
// The exact comparison with 0.5f holds because 0.5 is exact in float.
void Form1::mnZoomOut_Click() {
    TrapErrors([this] {
        if (Zoom == 0.5f) {
            Zoom = 1;
        } else if (Zoom < 8) {
            Zoom += 1;
            if (Zoom == 8) {
                mnZoomOut->setEnabled(false);
                cmdZoomOut->setEnabled(false);
            }
        }
        mnZoomIn->setEnabled(true);
        cmdZoomIn->setEnabled(true);
        RedrawAll();
    });
}

void Form1::cmdZoomIn_Click() {
    mnZoomIn_Click();
    Picture2->setFocus();
}

void Form1::cmdZoomOut_Click() {
    mnZoomOut_Click();
    Picture2->setFocus();
}

void Form1::mnHeightLarge_Click() {
    // Rows grow by 30 twips up to 360, and the ruler height is derived from the new row height.
    RowHeight = qint16(std::min(RowHeight + 30, 360));
    RulerHeight = RollGeometry::RulerHeightFor(RowHeight);
    // Redraw errors are ignored here, and focus still returns to the roll.
    IgnoreErrors([this] { RedrawAll(); });
    Picture2->setFocus();
}

void Form1::mnHeightSmall_Click() {
    // Rows shrink by 30 twips down to 150.
    RowHeight = qint16(std::max(RowHeight - 30, 150));
    RulerHeight = RollGeometry::RulerHeightFor(RowHeight);
    IgnoreErrors([this] { RedrawAll(); });
    Picture2->setFocus();
}

void Form1::cmdHeightLarge_Click() { mnHeightLarge_Click(); }

void Form1::cmdHeightSmall_Click() { mnHeightSmall_Click(); }

void Form1::mnMeasure4_Click() {
    // BeatsPerMeasure sets where DrawRollBackground puts measure lines and numbers. The two items
    // are checked as a pair.
    BeatsPerMeasure = 4;
    mnMeasure4->setChecked(true);
    mnMeasure3->setChecked(false);
    RedrawAll();
}

void Form1::mnMeasure3_Click() {
    BeatsPerMeasure = 3;
    mnMeasure3->setChecked(true);
    mnMeasure4->setChecked(false);
    RedrawAll();
}

void Form1::mnShowCurve_Click() {
    // Inverts the menu's current mark and copies it to chkCurve. When that changes the box, its
    // toggled signal re-enters chkCurve_Click, which sets the same mark again.
    const bool on = !mnShowCurve->isChecked();
    chkCurve->setChecked(on);
    mnShowCurve->setChecked(on);
    RedrawAll();
}

void Form1::chkCurve_Click() {
    mnShowCurve->setChecked(chkCurve->isChecked());
    // With ChangeGuard set, only the menu mark follows the box, with no redraw.
    if (ChangeGuard) return;
    TrapErrors([this] { RedrawAll(); });
    Picture2->setFocus();
}

void Form1::chkView_Click() {
    TrapErrors([this] {
        // ParamView 1 makes DrawNoteOverlays print each note's parameter lines below it.
        ParamView = chkView->isChecked() ? 1 : 0;
        RedrawAll();
    });
    Picture2->setFocus();
}

void Form1::chkTraceMode_Click() {
    if (ChangeGuard) return;
    RedrawAll();
}

void Form1::SetRollPointer(bool pencil) {
    if (pencil) {
        // The pencil cursor is built once, on first use, and reused after that.
        static const QCursor cursor = PencilCursor();
        Picture2->setCursor(cursor);
    } else {
        Picture2->unsetCursor();
    }
}

void Form1::optMode_Click(int) {
    // The index argument is not used: the pointer follows whichever mode button is checked.
    SetRollPointer(optMode[1]->isChecked());
    Picture2->setFocus();
}

void Form1::StatusBar1_PanelClick(int Index) {
    // Panel 4 toggles the MultiMove setting and shows "M" while it is on.
    if (Index != 4) return;
    AppSettings& s = GlobalSettings::App();
    s.MultiMove = !s.MultiMove;
    StatusBar1->SetPanelText(4, s.MultiMove ? QStringLiteral("M") : QString());
    StatusBar1->SetPanelToolTip(4, Text(u"音階の移動モードを切り替えます"));
}

// ---- Drawing ----

void Form1::DrawRollBackground() {
    // Draws in twips: a key column 1560 wide, 85 rows of roll beside it, then the ruler with its
    // beat lines. The scroll maxima and font size are set first, from the row height, zoom and the
    // TotalTicks left by the last note pass.
    const AppSettings& s = GlobalSettings::App();
    const double W = Picture2->ScaleWidth();
    const double H = Picture2->ScaleHeight();
    const double R = RowHeight;
    VScroll1->SetMax(RollGeometry::VScrollMax(RowHeight, H));
    HScroll1->SetMax(RollGeometry::HScrollMax(TotalTicks, W, Zoom));
    Picture2->SetFontSize(RollGeometry::FontSize(RowHeight));
    const int h = HScroll1->Value();
    const int v = VScroll1->Value();
    Picture2->SetForeColor(s.COLOR_FORE);

    Picture2->FilledBox(0, R, 1560, H, s.COLOR_PIANO1);
    // Row pattern, repeating every 12 rows: "1" rows get a short key in the second piano colour
    // over the second roll colour, "2" rows get a line across the keys, and other rows get only
    // the first roll colour.
    static const QString kKeys = QStringLiteral("2101010210102");
    for (int i = 1; i <= 85; ++i) {
        // v counts whole rows, so y = (i - v) * R. Row 0 lies under the ruler, so rows start at i
        // = 1.
        const double y = i * R - v * R;
        const QChar key = kKeys[(i - 1) % 12];
        if (key == u'1') {
            Picture2->Line(900, y + 90, 1560, y + 90, s.COLOR_PIANO2);
            Picture2->FilledBox(0, y, 900, y + R, s.COLOR_PIANO2);
            Picture2->FilledBox(1560, y + 15, W, y + R, s.COLOR_ROLL2);
        } else {
            if (key == u'2') Picture2->Line(0, y, 1560, y, s.COLOR_PIANO2);
            Picture2->FilledBox(1560, y + 15, W, y + R, s.COLOR_ROLL1);
        }
        Picture2->Line(1560, y + R, W, y + R, i % 12 == 0 ? s.COLOR_FORE : s.COLOR_SHADOW);
        // Every 12th row is labelled with its C octave. Example: i = 12 prints C7, and i = 84
        // prints C1.
        if (i % 12 == 0) {
            Picture2->CurrentX = 1050;
            Picture2->CurrentY = y;
            Picture2->Print(QStringLiteral("C%1").arg(8 - i / 12));
        }
    }
    Picture2->Line(1560, R, 1560, H, s.COLOR_SHADOW);
    Picture2->FilledBox(0, 0, W, RulerHeight, s.COLOR_BACK);
    Picture2->Line(0, RulerHeight, W, RulerHeight, s.COLOR_FORE);

    const int beats = RollGeometry::LastBeatLine(Zoom);
    const int spacing = RollGeometry::BeatSpacing(Zoom);
    for (int k = 0; k <= beats; ++k) {
        const double x = double(k) * spacing + 1560;
        // Beat k gets a measure line when h + k is a multiple of BeatsPerMeasure, so the
        // horizontal scroll value counts beats. Example: h = 5, k = 3, 4 beats: 8 % 4 = 0,
        // labelled 2.
        const bool measure = (h + k) % BeatsPerMeasure == 0;
        Picture2->Line(x, RulerHeight, x, H, measure ? s.COLOR_SEPA1 : s.COLOR_SEPA2);
        // Clears the ruler cell over each beat line before any measure number is printed there.
        Picture2->FilledBox(x - 90, 15, x - 90 + R, 165, s.COLOR_BACK);
        if (measure) {
            Picture2->CurrentX = x - 90;
            Picture2->CurrentY = 15;
            Picture2->Print(QString::number((h + k) / BeatsPerMeasure));
        }
    }
}

// One pass over every word lays each note out from the running tick total, draws it, and fills its
// NoteRect entry. It also sums the selection's seconds at the tempo in force, then sets the scroll
// range from the final total. Curve view draws a thin bar and overlays instead of a box, and a
// valid marker suppresses the caret note's grab handles.
void Form1::DrawNotes(const QVariant& marker) {
    const AppSettings& s = GlobalSettings::App();
    const bool curveView = CurveView();
    const RollView view = View();
    const double R = RowHeight;
    float T = Song.Tempo;
    TotalTicks = 0;
    // A song the roll cannot lay out must not leave its partial length to the scroll range of the
    // next song drawn.
    struct ResetOnFailure {
        qint32& total;
        // Counts the exceptions already in flight, so only a throw leaving this function resets
        // the total, not a destructor run during some other unwinding.
        int pending = std::uncaught_exceptions();
        ~ResetOnFailure() {
            if (std::uncaught_exceptions() > pending) total = 0;
        }
    } resetOnFailure{TotalTicks};
    double seconds = 0;
    bool preLookedUp = false;
    // The loop reads NoteRect with at(), so a word count above its size throws, and the reset
    // guard then clears TotalTicks.
    if (Song.NoteCount > 0) NoteRect.resize(size_t(Song.NoteCount));
    // Slot 0 is an empty box. The handle lists are refilled only when the caret note draws its
    // curve.
    Mode2Points.assign(1, HandleBox{});
    VibratoHandles.assign(1, HandleBox{});

    const auto printAt = [&](double x, double y, const QString& text, qint32 color) {
        Picture2->SetForeColor(color);
        Picture2->CurrentX = x;
        Picture2->CurrentY = y;
        Picture2->Print(text);
    };
    // A tempo change close after another would print over that one's label ("120.00132.00"): it
    // follows it in the ruler instead.
    double tempoLabelEnd = 0;
    const auto printTempo = [&](double x, float tempo, qint32 color) {
        const QString label = Fixed2(tempo);
        // Example: a label at x 2000 whose text ends at 2600 pushes the next label, asked for at x
        // 2300, to 2600. Labels at x 0 or less print where asked and do not move the limit.
        const double at = x > 0 ? std::max(x, tempoLabelEnd) : x;
        printAt(at, R - 15, label, color);
        if (at > 0) tempoLabelEnd = at + Picture2->TextWidth(label + u' ');
    };
    const qint32 lo = std::min(Song.SelStart, Song.SelEnd);
    const qint32 hi = std::max(Song.SelStart, Song.SelEnd);
    for (qint32 i = 0; i < Song.Words.size(); ++i) {
        NoteRectRecord& rect = NoteRect.at(size_t(i));
        const qint32 L = Song.Lengs.at(i);
        const RollGeometry::NoteSpan span = RollGeometry::LayoutNote(view, TotalTicks, L);
        const QString& data = Song.Datas.at(i);
        float noteTempo = 0;
        // Most records carry no tempo; the full lookup runs only for those that may.
        if (data.contains(QStringLiteral("tempo=")) && NoteMan::GetNoteTempo(data, noteTempo)) {
            // A tempo of 0 falls back to 120 for this note and the notes after it.
            T = noteTempo == 0 ? 120.0f : noteTempo;
            if (span.laidOut) printTempo(std::max(span.x, 0), T, s.COLOR_TEMPO_NOR);
        }
        const bool selected = i >= lo && i <= hi;
        // Seconds are summed over the selected notes, rests included, each at the tempo in force
        // for it.
        if (selected) seconds += RollGeometry::Seconds(L, T);
        if (span.laidOut) {
            const bool rest = NoteMan::IsRest(Song.Words.at(i));
            const bool top = i == Song.SelStart;
            const qint32 fill = rest ? (top        ? s.COLOR_NOTE_RTOP
                                        : selected ? s.COLOR_NOTE_RSEL
                                                   : s.COLOR_NOTE_RNOR)
                                     : (top        ? s.COLOR_NOTE_TOP
                                        : selected ? s.COLOR_NOTE_SEL
                                                   : s.COLOR_NOTE_NOR);
            const qint32 text = top ? s.COLOR_NOTE_TTOP : selected ? s.COLOR_NOTE_TSEL : s.COLOR_NOTE_TNOR;
            // A note starting left of the view repeats the current tempo at x 0, and the first
            // note prints it in the "all" colour.
            if (span.x < 1) {
                printTempo(0, T, s.COLOR_TEMPO_NOR);
            } else if (i == 0) {
                printTempo(0, T, s.COLOR_TEMPO_ALL);
            }
            const qint32 y = Conventions::CLng(RollGeometry::RowTop(view, Song.Notes.at(i)));
            if (curveView) {
                Picture2->FilledBox(span.x, y + R - 30, span.x + span.w - 15, y + R, fill);
                // Only the first drawn note looks up its own preutterance and overlap. Every later
                // note was filled in as the "next" of the note before it, which the envelope of
                // that earlier note needed.
                if (!preLookedUp) {
                    OtoSettings::GetNotePreOverlap(data, Song.Notes.at(i), Song.Words.at(i), rect.Pre,
                                                   rect.Ovl);
                    preLookedUp = true;
                }
                if (i < Song.NoteCount - 1) {
                    NoteRectRecord& next = NoteRect.at(size_t(i) + 1);
                    OtoSettings::GetNotePreOverlap(Song.Datas.at(i + 1), Song.Notes.at(i + 1),
                                                   Song.Words.at(i + 1), next.Pre, next.Ovl);
                }
                // The env option's numbers are copied into the note's record, where
                // DrawNoteOverlays reads them.
                const auto env = EnvelopeText::Values(NoteMan::GetNoteOption(data, QStringLiteral("env")));
                std::copy(env.begin(), env.end(), rect.Env.begin());
                DrawNoteOverlays(T, i, span.x, y, span.w, selected, marker);
            }
            RollGeometry::PlaceNote(rect, view, span, y, T);
            // Notes whose top lies inside the ruler get no box or word.
            if (!(view.RulerHeight > y)) {
                if (!curveView) {
                    const double right = rect.X + rect.Width - 15, bottom = rect.Y + rect.Height - 15;
                    Picture2->FilledBox(rect.X, rect.Y, right, bottom, fill);
                    Picture2->Box(rect.X, rect.Y, right, bottom, text);
                }
                printAt(rect.X + 15, rect.Y + 15, Song.Words.at(i), text);
            }
        } else {
            // Notes not laid out are hidden in NoteRect.
            RollGeometry::HideNote(rect);
        }
        // The next note is laid out from this running total.
        TotalTicks = Conventions::AddLng(TotalTicks, L);
    }
    Picture2->SetForeColor(s.COLOR_FORE);
    StatusBar1->SetPanelText(
        2, Conventions::Format(seconds, QStringLiteral("0.000000")) + QStringLiteral(" sec"));
    // The scroll range is set again from the full total; the background pass could only use the
    // total from the previous draw.
    HScroll1->SetMax(RollGeometry::HScrollMax(TotalTicks, view.Width, Zoom));
}

// For one note in curve view, draws the number above the note, the optional parameter lines, the
// envelope with an overlap warning, and the old pitch list, plus the Mode2 curve and vibrato in
// Mode2. kms turns milliseconds into twips at tempo T and the current zoom.
void Form1::DrawNoteOverlays(float T, qint32 i, qint32 x, qint32 y, qint32 w, bool selected,
                             const QVariant& marker) {
    (void)w;
    const AppSettings& s = GlobalSettings::App();
    const double R = RowHeight;
    const double kms = RollGeometry::MsTwips(T, Zoom);
    const bool mode2 = chkAutoPitchMode2->isChecked();
    const bool trace = chkTraceMode->isChecked();
    const qint32 noteColour = selected ? s.COLOR_NOTE_SEL : s.COLOR_NOTE_NOR;
    const qint32 pitchColour = selected ? s.COLOR_PTCH_SEL : s.COLOR_PTCH_NOR;
    const qint32 oldPitchColour = mode2 && trace ? kTraceGrey : pitchColour;

    const QStringList fields = NoteMan::SplitRecord(Song.Datas.at(i));
    // Field 1 is a percentage, and an empty field counts as 100. Example: "80" gives k = 0.8,
    // which scales the envelope height and prints as 80.
    const double k = fields[1].isEmpty() ? 1 : Conventions::Val(fields[1]) / 100;
    float tempo = 0, stp = 0;
    QString env;
    NoteMan::GetOptions(Song.Datas.at(i), tempo, stp, env);
    const NoteRectRecord& rect = NoteRect.at(size_t(i));
    // pre is how far the envelope starts before the note. next extends it past the note's end by
    // the next note's overlap minus its preutterance, both in twips.
    const double pre = rect.Pre * kms;
    double next = 0;
    if (i < Song.NoteCount - 1) {
        const NoteRectRecord& n = NoteRect.at(size_t(i) + 1);
        next = (double(n.Ovl) - n.Pre) * kms;
    }
    // The note's length in twips at this zoom.
    const double lw = Song.Lengs.at(i) / double(Zoom);
    const auto printAt = [&](double px, double py, const QString& text, qint32 color) {
        Picture2->SetForeColor(color);
        Picture2->CurrentX = px;
        Picture2->CurrentY = py;
        Picture2->Print(text);
    };

    if (!NoteMan::IsRest(Song.Words.at(i))) {
        printAt(x, y - 180, Conventions::DoubleText(k * 100), noteColour);
        if (ParamView == 1) {
            const QStringList lines = NoteOverlays::ParameterLines(fields[2], fields[4]);
            for (int n = 0; n < lines.size(); ++n) printAt(x, y + 240 * (n + 1), lines[n], pitchColour);
        }
        std::array<qint16, EnvelopeText::ItemCount> values;
        std::copy(rect.Env.begin(), rect.Env.end(), values.begin());
        const double x0 = Conventions::CLng(x - pre);
        const auto shape = NoteOverlays::LayoutEnvelope(values, x0, pre + lw + next, y + R, R, k, kms);
        const auto& p = shape.points;
        // The envelope is drawn as two three-segment runs, p0 to p3 and p3 to p6. When
        // LayoutEnvelope reports an overlap, the warning box is drawn between the two runs.
        Picture2->Lines(Joined({p[0], p[1], p[2], p[3]}), noteColour);
        if (shape.overlap) {
            Picture2->FilledBox(x, y - R - 90, x + 135, y - 90, kWarningFill);
            Picture2->Box(x, y - R - 90, x + 135, y - 90, kWarningRed);
            printAt(x + 60, y - R - 60, QStringLiteral("!"), kWarningRed);
        }
        Picture2->Lines(Joined({p[3], p[4], p[5], p[6]}), noteColour);
    }

    // The pitch list is drawn outside Mode2, and in trace mode it is also drawn under Mode2 in
    // grey.
    if (!mode2 || trace) {
        // The pitch list starts preutterance plus STP milliseconds before the note.
        const double x0 = Conventions::CLng(x - (double(rect.Pre) + stp) * kms);
        Picture2->Lines(Joined(NoteOverlays::LayoutPitchList(fields[3], x0, y, R, Zoom)), oldPitchColour);
    }
    if (mode2) {
        DrawMode2Curve(i, x, y, kms, pitchColour, marker);
        DrawVibrato(i, Song.SelStart, x, y, kms, pitchColour, marker);
    }
    Picture2->SetForeColor(s.COLOR_FORE);
}

void Form1::DrawMode2Curve(qint32 i, qint32 x, qint32 y, double kms, qint32 colour, const QVariant& marker) {
    std::optional<NoteOverlays::PreviousNote> previous;
    if (i > 0)
        previous = NoteOverlays::PreviousNote{NoteMan::IsRest(Song.Words.at(i - 1)), Song.Notes.at(i - 1)};
    const auto curve =
        NoteOverlays::LayoutMode2Curve(Song.Datas.at(i), previous, Song.Notes.at(i), x, y, RowHeight, kms);
    if (!curve) return;
    // Grab boxes are drawn, and Mode2Points replaced, only for the SelStart note when no marker is
    // given.
    const bool handles = !marker.isValid() && i == Song.SelStart;
    const auto grabBox = [&](double cx, double cy) {
        Picture2->Box(cx - 30, cy - 30, cx + 30, cy + 30, colour);
    };
    if (handles) {
        grabBox(curve->first.x(), curve->first.y());
        Mode2Points = NoteOverlays::CurvePoints(*curve);
    }
    for (const NoteOverlays::CurveSegment& seg : curve->segments) {
        // Shape "s" is a straight line; every other shape goes through DrawCurveSegment.
        if (seg.shape == QStringLiteral("s")) {
            Picture2->Line(seg.x1, seg.y1, seg.x2, seg.y2, colour);
        } else {
            DrawCurveSegment(seg.x1, seg.y1, seg.x2, seg.y2, colour, seg.shape);
        }
        if (handles) grabBox(seg.x2, seg.y2);
    }
}

void Form1::DrawCurveSegment(double x1, double y1, double x2, double y2, qint32 colour,
                             const QString& shape) {
    // The straight shape is drawn by the caller; here it would be the plain S curve.
    const NoteOverlays::CurveSegment seg{x1, y1, x2, y2, shape == QStringLiteral("s") ? QString() : shape};
    // The polyline is built from the segment, the twips-per-pixel step and the canvas width.
    Picture2->Lines(Joined(NoteOverlays::SegmentPolyline(seg, Twips::PerPixel, 0, Picture2->ScaleWidth())),
                    colour);
}

void Form1::DrawVibrato(qint32 i, qint32 selStart, qint32 x, qint32 y, double kms, qint32 colour,
                        const QVariant& marker) {
    const double R = RowHeight;
    const auto vibrato =
        NoteOverlays::LayoutVibrato(NoteMan::GetNoteOption(Song.Datas.at(i), QStringLiteral("VBR")), x, y, R,
                                    kms, Song.Lengs.at(i) / double(Zoom));
    if (!vibrato) return;
    const NoteOverlays::Vibrato& v = *vibrato;
    // For the SelStart note without a marker, the handles are saved and the vibrato's frame is
    // drawn. The frame is a box between the fades, sloped lines from each end to it, boxes at
    // handles 1 and 6 and a bar at handle 0.
    if (!marker.isValid() && i == selStart) {
        VibratoHandles.assign(v.handles.begin(), v.handles.end());
        const double c = v.centre, D = v.depth, Hs = v.shift;
        Picture2->Box(v.xs + v.fadeIn, c - D - 15 - Hs, v.xe - v.fadeOut, c + D + 15 - Hs, kHandleGrey);
        Picture2->Line(v.xs, c - 15, v.xs + v.fadeIn, c - D - 15 - Hs, kHandleGrey);
        Picture2->Line(v.xs, c + 15, v.xs + v.fadeIn, c + D + 15 - Hs, kHandleGrey);
        Picture2->Line(v.xe, c - 15, v.xe - v.fadeOut, c - D - 15 - Hs, kHandleGrey);
        Picture2->Line(v.xe, c + 15, v.xe - v.fadeOut, c + D + 15 - Hs, kHandleGrey);
        for (int h : {1, 6}) {
            const HandleBox& b = v.handles[size_t(h)];
            Picture2->Box(b.Left, b.Top, b.Right, b.Bottom, kHandleGrey);
        }
        const HandleBox& start = v.handles[0];
        Picture2->Line(v.xs, start.Top, v.xs, start.Bottom, kHandleGrey);
    }
    // The wave itself is drawn for every note with a VBR option, whether or not it is selected.
    Picture2->Lines(Joined(NoteOverlays::VibratoWave(v, y, R, Twips::PerPixel, 0, Picture2->ScaleWidth())),
                    colour);
}
