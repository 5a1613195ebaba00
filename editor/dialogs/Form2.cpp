// The pitch editor: a modal window over one note's pitch list, drawn from the pitch view model.
#include "Form2.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "Conventions.h"
#include "ErrorTrap.h"
#include "FormTexts.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "GothicFont.h"
#include "ModalDialogs.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PitchTools.h"
#include "Prompts.h"
#include "RuntimeError.h"
#include "SampleFiles.h"
#include "ScrollBar.h"
#include "Twips.h"
#include "frmEditBox.h"
#include "modResource.h"

using Conventions::CInt;
using Conventions::CLng;

namespace {

// The tab-separated field of a note's data that holds its pitch list; ShowEditor reads it and
// writes it back.
constexpr int kPitchField = 3;

// Layout numbers are in twips; the painting code divides twips by 15 for pixels instead.
int Px(double twips) { return Twips::ToPixels(twips); }
QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

// One editor for the whole program, built on first use; SetTextEditor swaps it.
Form2::TextEditor& TextEditorSlot() {
    static Form2::TextEditor editor = [](QString& text, QWidget* owner) {
        frmEditBox::ShowDialog(text, owner);
    };
    return editor;
}

}  // namespace

// The client area outside the controls: background, markers, lines and the two range lines.
class PitchCanvas : public QWidget {
public:
    // With tracking off, moves arrive only while a button is held, so every move belongs to a
    // press.
    explicit PitchCanvas(Form2* form) : QWidget(form), form_(form) { setMouseTracking(false); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        form_->PaintCanvas(painter);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // Positions go to the view in twips, the unit it works in.
        const double x = Twips::FromPixels(int(e->position().x()));
        const double y = Twips::FromPixels(int(e->position().y()));
        const qint32 marker = form_->View.MarkerAt(x, y);
        // A press on a marker starts a marker drag; anywhere else it goes to the current tool.
        if (marker >= 0)
            form_->lbTone_MouseDown(marker, y);
        else
            form_->Form_MouseDown(x, y);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const double x = Twips::FromPixels(int(e->position().x()));
        const double y = Twips::FromPixels(int(e->position().y()));
        // While a marker drag runs (DragPoint not negative) it takes the moves; otherwise they go
        // to Form_MouseMove, which acts only during a selection drag.
        if (form_->View.DragPoint >= 0)
            form_->lbTone_MouseMove(y);
        else
            form_->Form_MouseMove(x, y);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Releases of other buttons end nothing.
        if (e->button() != Qt::LeftButton) return;
        if (form_->View.DragPoint >= 0)
            form_->lbTone_MouseUp();
        else
            form_->Form_MouseUp(Twips::FromPixels(int(e->position().x())));
    }

private:
    Form2* form_;
};

void Form2::SetTextEditor(TextEditor editor) {
    // Captured on the first call, while the slot still holds the frmEditBox editor, so a later
    // empty editor puts that one back.
    static const TextEditor standard = TextEditorSlot();
    TextEditorSlot() = editor ? std::move(editor) : standard;
}

Form2::Form2(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      Canvas(new PitchCanvas(this)),
      Label1(new QLabel(QStringLiteral("zoom"), this)),
      cmdZoomIn(new QPushButton(QStringLiteral("+"), this)),
      cmdZoomOut(new QPushButton(QStringLiteral("-"), this)),
      Label5(new QLabel(QStringLiteral("v-zoom"), this)),
      cmdVZoomIn(new QPushButton(QStringLiteral("+"), this)),
      cmdVZoomOut(new QPushButton(QStringLiteral("-"), this)),
      Label4(new QLabel(QStringLiteral("tool"), this)),
      cmdStraight(new QPushButton(QStringLiteral("／"), this)),
      cmdCurve(new QPushButton(QStringLiteral("∫"), this)),
      cmdSetZero(new QPushButton(QStringLiteral("0"), this)),
      Label3(new QLabel(QStringLiteral("wave"), this)),
      cmdVibrato(new QPushButton(QStringLiteral("<"), this)),
      cmdVibrato2(new QPushButton(QStringLiteral(">"), this)),
      cboVibrato(new QComboBox(this)),
      Label2(new QLabel(QStringLiteral("mode"), this)),
      cmdText(new QPushButton(QStringLiteral("T"), this)),
      Check1(new QCheckBox(QStringLiteral("old data"), this)),
      cmdReset(new QPushButton(QStringLiteral("リセット"), this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("キャンセル"), this)),
      HScroll1(new ScrollBar(Qt::Horizontal, this)),
      VScroll1(new ScrollBar(Qt::Vertical, this)) {
    setObjectName(QStringLiteral("Form2"));
    FormTexts::NameControls({{Label1, "Label1"},
                             {cmdZoomIn, "cmdZoomIn"},
                             {cmdZoomOut, "cmdZoomOut"},
                             {Label5, "Label5"},
                             {cmdVZoomIn, "cmdVZoomIn"},
                             {cmdVZoomOut, "cmdVZoomOut"},
                             {Label4, "Label4"},
                             {cmdStraight, "cmdStraight"},
                             {cmdCurve, "cmdCurve"},
                             {cmdSetZero, "cmdSetZero"},
                             {Label3, "Label3"},
                             {cmdVibrato, "cmdVibrato"},
                             {cmdVibrato2, "cmdVibrato2"},
                             {cboVibrato, "cboVibrato"},
                             {Label2, "Label2"},
                             {cmdText, "cmdText"},
                             {Check1, "Check1"},
                             {cmdReset, "cmdReset"},
                             {cmdOK, "cmdOK"},
                             {cmdCancel, "cmdCancel"},
                             {HScroll1, "HScroll1"},
                             {VScroll1, "VScroll1"}});
    setWindowTitle(QStringLiteral("ピッチエディタ"));
    // An inner size of 11850 by 4110 twips; unlike the About box, this window can be resized.
    resize(Px(11970 - 120), Px(4515 - 405));
    // Lowered beneath the controls so that clicks on them are not taken by the canvas.
    Canvas->lower();
    const auto place = [](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(Px(x), Px(y), Px(width), Px(height));
    };
    place(Label1, 120, 120, 495, 195);
    place(cmdZoomIn, 600, 60, 315, 255);
    place(cmdZoomOut, 960, 60, 315, 255);
    place(Label5, 1380, 120, 555, 195);
    place(cmdVZoomIn, 1980, 60, 315, 255);
    place(cmdVZoomOut, 2340, 60, 315, 255);
    place(Label4, 2760, 120, 375, 195);
    place(cmdStraight, 3120, 60, 315, 255);
    place(cmdCurve, 3480, 60, 315, 255);
    place(cmdSetZero, 3840, 60, 315, 255);
    place(Label3, 4260, 120, 435, 195);
    place(cmdVibrato, 4740, 60, 255, 255);
    place(cmdVibrato2, 5040, 60, 255, 255);
    place(cboVibrato, 5340, 60, 555, 255);
    place(Label2, 6000, 120, 495, 195);
    // In the design's narrow gothic, "v-zoom" ends before its "+" instead of running under it.
    for (QLabel* caption : {Label1, Label5, Label4, Label3, Label2}) caption->setFont(GothicFont(9));
    const QStringList tools{"・", "─", "∧", "∩", "∫", "┴", "F"};
    // Seven auto-exclusive tool buttons, 360 twips apart; the first starts checked, and each click
    // passes its index on as the current tool.
    for (int i = 0; i < tools.size(); ++i) {
        auto* button = new QPushButton(tools[i], this);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setChecked(i == 0);
        place(button, 6480 + 360 * i, 60, 315, 255);
        connect(button, &QPushButton::clicked, this, [this, i] { optTool_Click(i); });
        optTool.push_back(button);
    }
    place(cmdText, 9240, 60, 375, 255);
    place(Check1, 9720, 60, 915, 255);
    // Only sized here; Form_Resize places them from the bottom-right corner.
    for (QPushButton* b : {cmdReset, cmdOK, cmdCancel}) b->resize(Px(1095), Px(255));
    // Fourteen depths, -7 to 7 without 0; index 12 is "6".
    cboVibrato->addItems({"-7", "-6", "-5", "-4", "-3", "-2", "-1", "1", "2", "3", "4", "5", "6", "7"});
    // Twelve steps each way, two per page.
    VScroll1->SetMin(-12);
    VScroll1->SetMax(12);
    VScroll1->SetLargeChange(2);
    HScroll1->SetMin(0);
    // No horizontal range until UpdateLayout computes one.
    HScroll1->SetMax(0);
    Check1->setVisible(false);
    // No button takes focus or becomes default by focus, so keys stay with the dialog for
    // keyPressEvent and Enter always goes to OK.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    cboVibrato->setFocusPolicy(Qt::NoFocus);
    Check1->setFocusPolicy(Qt::NoFocus);
    cmdOK->setDefault(true);

    connect(cmdZoomIn, &QPushButton::clicked, this, &Form2::cmdZoomIn_Click);
    connect(cmdZoomOut, &QPushButton::clicked, this, &Form2::cmdZoomOut_Click);
    connect(cmdVZoomIn, &QPushButton::clicked, this, &Form2::cmdVZoomIn_Click);
    connect(cmdVZoomOut, &QPushButton::clicked, this, &Form2::cmdVZoomOut_Click);
    connect(cmdStraight, &QPushButton::clicked, this, &Form2::cmdStraight_Click);
    connect(cmdCurve, &QPushButton::clicked, this, &Form2::cmdCurve_Click);
    connect(cmdSetZero, &QPushButton::clicked, this, &Form2::cmdSetZero_Click);
    connect(cmdVibrato, &QPushButton::clicked, this, &Form2::cmdVibrato_Click);
    connect(cmdVibrato2, &QPushButton::clicked, this, &Form2::cmdVibrato2_Click);
    connect(cboVibrato, &QComboBox::activated, this, &Form2::cboVibrato_Click);
    connect(cmdText, &QPushButton::clicked, this, &Form2::cmdText_Click);
    connect(Check1, &QCheckBox::clicked, this, &Form2::Check1_Click);
    connect(cmdReset, &QPushButton::clicked, this, &Form2::cmdReset_Click);
    connect(cmdOK, &QPushButton::clicked, this, &Form2::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &Form2::cmdCancel_Click);
    connect(HScroll1, &ScrollBar::Change, this, &Form2::HScroll1_Change);
    connect(VScroll1, &ScrollBar::Change, this, &Form2::VScroll1_Change);
    // The vertical view also follows the thumb while it is dragged; the horizontal one moves only
    // on Change.
    connect(VScroll1, &ScrollBar::Scroll, this, &Form2::VScroll1_Change);
    modResource::LoadOwnTexts(this);
}

void Form2::Form_Load() {
    // The last separator of either kind; with none, cut is -1 and mid(0) keeps the whole name,
    // while "a\b/c.wav" gives "c.wav".
    const qsizetype cut =
        std::max(SamplePath.lastIndexOf(QLatin1Char('\\')), SamplePath.lastIndexOf(QLatin1Char('/')));
    setWindowTitle(QStringLiteral("ピッチエディタ ") + SamplePath.mid(cut + 1));
    View.ResetView();
    // setCurrentIndex does not emit activated, so VibratoDepth is read from the box only when the
    // user picks an entry.
    cboVibrato->setCurrentIndex(12);
    // While it is set, Check1_Click returns at once, so showing the list's flag changes no data.
    checkGuard_ = true;
    // The box is shown only for old data, and it starts ticked in that case.
    Check1->setVisible(View.List.IsOldData);
    Check1->setChecked(View.List.IsOldData);
    checkGuard_ = false;
    // Passes the first size to the view and builds the scroll range.
    Form_Resize();
}

void Form2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void Form2::Form_Resize() {
    // Errors while resizing are dropped, and the window stays as it is.
    IgnoreErrors([&] {
        const double w = Twips::ScaleWidth(*this);
        const double h = Twips::ScaleHeight(*this);
        View.ScaleWidth = w;
        View.ScaleHeight = h;
        View.VScrollValue = VScroll1->Value();
        View.UpdateZeroY();
        Canvas->setGeometry(0, 0, width(), height());
        // Cancel, OK and Reset sit 600 twips above the bottom, at 1500, 2700 and 3900 twips from
        // the right.
        cmdCancel->move(Px(w - 1500), Px(h - 600));
        cmdOK->move(Px(w - 2700), Px(h - 600));
        cmdReset->move(Px(w - 3900), Px(h - 600));
        // The bars are 255 twips thick along the bottom and right edges.
        HScroll1->setGeometry(0, Px(h - 255), width(), Px(255));
        VScroll1->setGeometry(Px(w - 255), 0, Px(255), Px(h - 255));
        UpdateLayout();
    });
}

void Form2::UpdateLayout() {
    TrapErrors([&] {
        qint32 large = 1;
        // HScrollMax returns the top of the range and writes the page step into large.
        const qint32 max = View.HScrollMax(&large);
        // The value is pulled in first, so it never lies past the new maximum.
        if (HScroll1->Value() > max) HScroll1->SetValue(max);
        HScroll1->SetMax(max);
        HScroll1->SetLargeChange(large);
        // Each scroll step moves the view by 300 ScrollX units.
        View.ScrollX = HScroll1->Value() * 300.0;
        Refresh();
    });
}

// Only schedules a repaint; PaintCanvas draws everything from View.
void Form2::Refresh() { Canvas->update(); }

void Form2::HScroll1_Change() {
    View.ScrollX = HScroll1->Value() * 300.0;
    Refresh();
}

void Form2::VScroll1_Change() {
    View.VScrollValue = VScroll1->Value();
    View.UpdateZeroY();
    Refresh();
}

void Form2::cmdZoomIn_Click() {
    View.ZoomIn();
    UpdateLayout();
}

void Form2::cmdZoomOut_Click() {
    View.ZoomOut();
    UpdateLayout();
}

void Form2::cmdVZoomIn_Click() {
    View.VZoomIn();
    UpdateLayout();
}

void Form2::cmdVZoomOut_Click() {
    View.VZoomOut();
    UpdateLayout();
}

void Form2::cmdStraight_Click() {
    // TrapErrors handles an error from the tool; the canvas is repainted either way.
    TrapErrors([&] { View.Straight(); });
    Refresh();
}

void Form2::cmdCurve_Click() {
    TrapErrors([&] { View.Curve(); });
    Refresh();
}

void Form2::cmdSetZero_Click() {
    TrapErrors([&] { View.SetZero(); });
    Refresh();
}

void Form2::cmdVibrato_Click() {
    TrapErrors([&] { View.Vibrato(+1); });
    Refresh();
}

void Form2::cmdVibrato2_Click() {
    TrapErrors([&] { View.Vibrato(-1); });
    Refresh();
}

void Form2::cboVibrato_Click() {
    TrapErrors([&] {
        // The selected text as a number, so "-3" gives -3; Vibrato is then called with 0 instead
        // of the buttons' +1 or -1.
        View.VibratoDepth = int(Conventions::Val(cboVibrato->currentText()));
        View.Vibrato(0);
    });
    Refresh();
}

void Form2::cmdText_Click() {
    // The list goes to the editor as text; an unchanged or emptied text is dropped without a
    // question.
    const QString before = PitchTools::ValuesText(View.List);
    QString text = before;
    TextEditorSlot()(text, this);
    if (text == before || text.isEmpty()) return;
    if (Prompts::Current().MsgBox(QStringLiteral("データが変更されています。変更を適用しますか？"),
                                  MsgBoxStyle::OkCancel, QString()) != MsgBoxAnswer::Ok)
        return;
    // The text replaces the list only after the user confirms with OK.
    PitchTools::ApplyValuesText(View.List, text);
    Refresh();
}

void Form2::Check1_Click() {
    // checkGuard_ is set while Form_Load shows the list's own flag.
    if (checkGuard_) return;
    View.List.SetOldData(Check1->isChecked());
    // Recomputes the scroll range and repaints.
    UpdateLayout();
}

void Form2::cmdReset_Click() {
    TrapErrors([&] { PitchTools::Reset(View.List); });
    Refresh();
}

void Form2::cmdOK_Click() {
    // ShowDialog reads OkPressed after Exec returns to decide whether to save.
    OkPressed = true;
    accept();
}

void Form2::cmdCancel_Click() {
    OkPressed = false;
    reject();
}

void Form2::optTool_Click(int Index) {
    View.CurrentTool = qint16(Index);
    // Checks the button too, so a call from code shows the same tool as a click would.
    optTool[Index]->setChecked(true);
}

void Form2::Form_MouseDown(double x, double y) {
    TrapErrors([&] { View.MouseDown(x, y); });
    Refresh();
}

void Form2::Form_MouseMove(double x, double y) {
    // Moves with no selection drag running are ignored.
    if (!View.SelectDrag) return;
    TrapErrors([&] { View.MouseMove(x, y); });
    Refresh();
}

void Form2::Form_MouseUp(double x) {
    View.MouseUp(x);
    Refresh();
}

void Form2::lbTone_MouseDown(qint32 Index, double y) {
    // Marker errors are dropped silently, unlike the toolbar's TrapErrors.
    IgnoreErrors([&] { View.MarkerDown(Index, y); });
    Refresh();
}

void Form2::lbTone_MouseMove(double y) {
    IgnoreErrors([&] { View.MarkerMove(y); });
    Refresh();
}

void Form2::lbTone_MouseUp() {
    View.MarkerUp();
    Refresh();
}

void Form2::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Every Ctrl combination ends here, handled or not, and is never passed to QDialog.
    if (ctrl) {
        switch (event->key()) {
            case Qt::Key_A:
                View.SelectAll();
                break;
            case Qt::Key_C:
                QGuiApplication::clipboard()->setText(View.CopyText());
                break;
            case Qt::Key_V:
                View.Paste(QGuiApplication::clipboard()->text());
                break;
            case Qt::Key_X:
                // Cut copies and deletes only when there is a selection; SelFirst is -1 when there
                // is none.
                if (View.SelFirst != -1) {
                    QGuiApplication::clipboard()->setText(View.CopyText());
                    View.DeleteSelection();
                }
                break;
            default:
                break;
        }
        Refresh();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        View.DeleteSelection();
    } else if (event->text() == QLatin1String("+")) {
        View.VZoomIn();
    } else if (event->text() == QLatin1String("-")) {
        View.VZoomOut();
    } else {
        // Escape, Enter and the other keys go to QDialog, which handles Escape and Enter; the
        // canvas is still repainted.
        QDialog::keyPressEvent(event);
    }
    Refresh();
}

void Form2::PaintCanvas(QPainter& painter) {
    const PitchView& v = View;
    const PitchList& l = v.List;
    const double h = v.ScaleHeight;
    // Fills a full-height strip between two x values given in twips; normalized so reversed bounds
    // still fill.
    const auto band = [&](double from, double to, const QColor& c) {
        const QRectF r(QPointF(from / 15, 0), QPointF(to / 15, h / 15));
        painter.fillRect(r.normalized(), c);
    };
    const auto vline = [&](double x, const QColor& c) {
        painter.setPen(c);
        painter.drawLine(QPointF(x / 15, 0), QPointF(x / 15, h / 15));
    };
    const auto hline = [&](double y, const QColor& c) {
        painter.setPen(c);
        painter.drawLine(QPointF(0, y / 15), QPointF(v.ScaleWidth / 15, y / 15));
    };
    painter.fillRect(rect(), palette().window());
    // Offset, stp, pre and length are added in list units before mapping, so the note's end is a
    // single x.
    const double noteEnd = v.X(double(l.OffsetX) + l.StpX + l.PreX + l.LengthX);
    const double requiredEnd = v.X(double(l.OffsetX) + l.StpX + l.RequiredX);
    // Later bands paint over earlier ones, so the stp band covers the start of the consonant band.
    band(v.X(0), v.X(l.OffsetX), Rgb(192, 192, 192));
    band(v.X(l.OffsetX), v.X(double(l.OffsetX) + l.ConsonantX), Rgb(255, 192, 255));
    band(v.X(double(l.OffsetX) + l.ConsonantX), noteEnd, Rgb(255, 255, 255));
    band(v.X(l.OffsetX), v.X(double(l.OffsetX) + l.StpX), Rgb(160, 192, 160));
    band(noteEnd, requiredEnd, Rgb(208, 208, 208));
    band(requiredEnd, v.ScaleWidth, Rgb(204, 204, 204));
    painter.setPen(Rgb(128, 192, 255));
    painter.drawPolyline(QPolygonF([&] {
        QList<QPointF> px;
        // The view's waveform points are in twips and are divided down to pixels.
        for (const QPointF& p : v.WaveVertices(WaveSamples, WaveOriginX)) px.append(p / 15);
        return px;
    }()));
    vline(v.X(double(l.OffsetX) + l.StpX + l.PreX), Rgb(128, 128, 255));
    // The next note's overlap line lies NextOverlapX divided by HZoom past the note's end.
    vline(noteEnd + l.NextOverlapX / v.HZoom, Rgb(255, 128, 128));
    hline(v.ZeroY, Rgb(255, 0, 255));
    // Seven grid lines on each side of zero, 10 × VZoom twips apart.
    for (int k = 1; k <= 7; ++k) {
        hline(v.ZeroY + k * v.VZoom * 10.0, Rgb(128, 128, 128));
        hline(v.ZeroY - k * v.VZoom * 10.0, Rgb(128, 128, 128));
    }
    painter.setPen(palette().windowText().color());
    for (const PitchTimeLabel& label : v.TimeLabels())
        painter.drawText(QPointF(label.x / 15, 360.0 / 15 + painter.fontMetrics().ascent()), label.text);

    // The smaller of LastPoint and LastElement(); segment i joins points i and i + 1, so lines
    // stop one short of the markers.
    const qint32 last = std::min(l.LastPoint, l.LastElement());
    for (qint32 i = 0; i < last; ++i) {
        if (!v.LineVisible(i)) continue;
        painter.setPen(v.IsSelected(i) ? Rgb(255, 0, 0) : Rgb(0, 0, 255));
        painter.drawLine(v.LineStart(i) / 15, v.LineEnd(i) / 15);
    }
    for (qint32 i = 0; i <= last; ++i) {
        // The dragged marker is left out here and drawn last as a value box.
        if (!v.MarkerVisible(i) || i == v.DragPoint) continue;
        const double size = v.MarkerSize();
        painter.fillRect(QRectF(v.MarkerLeft(i) / 15, v.MarkerTop(i) / 15, size / 15, size / 15),
                         v.IsSelected(i) ? Rgb(255, 0, 0) : Rgb(0, 0, 255));
    }
    // A box of 480 by 240 twips over the marker, with the point's value right-aligned.
    if (v.DragPoint >= 0 && v.DragPoint <= last) {
        // The dragged marker grows to show its value.
        const QRectF box(v.MarkerLeft(v.DragPoint) / 15, v.MarkerTop(v.DragPoint) / 15, 480.0 / 15,
                         240.0 / 15);
        painter.fillRect(box, Qt::white);
        painter.setPen(Rgb(64, 64, 64));
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         PitchList::PointText(l.PitchPoints[v.DragPoint]));
    }
    // A selection drag shows both of its ends; otherwise the insertion mark is drawn when the view
    // shows one.
    if (v.SelectDrag) {
        vline(v.Line1X, Rgb(255, 0, 0));
        vline(v.Line2X, Rgb(255, 0, 255));
    } else if (v.InsertionMarkShown()) {
        vline(v.Line1X, Rgb(0, 0, 0));
    }
}

bool Form2::ShowDialog(float pTempo, QString& Pitches, QString& otoFileName, QString& cacheName,
                       qint32 pOffset, qint32 pFixed, qint32 pTail, qint32 pLength, qint16 Offset2,
                       qint32 ovr, float stp, QWidget* owner) {
    // A window on the stack; Exec runs it modally, and it is gone on return.
    Form2 form(owner);
    form.SamplePath = otoFileName;
    WaveHeader header;
    QList<qint16> samples;
    PitchSampleFormat format;
    // A file that yields no samples leaves the default format and no waveform.
    if (SampleFiles::ReadWaveSamples(header, samples, otoFileName) > 0) {
        format = {header.sampleRate, header.channels, header.dataSize, header.blockAlign};
        form.WaveSamples = samples;
    }
    qint32 frqFrames = 0;
    // Frequency tables are looked up only for names ending in ".wav".
    if (otoFileName.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        FrqHeader frq;
        QList<double> data;
        // The header's count is outside data: only a table that was read whole counts.
        if (SampleFiles::ReadFrqTable(frq, data, otoFileName)) frqFrames = frq.frameCount;
    }
    try {
        // Open errors are shown, and false is returned with Pitches untouched.
        form.View.List.Open(pTempo, Pitches, format, frqFrames,
                            {pOffset, pFixed, pTail, pLength, Offset2, ovr, stp});
    } catch (const RuntimeError& e) {
        Prompts::Current().MsgBox(e.Description(), MsgBoxStyle::Exclamation, QString());
        return false;
    }
    // An existing cache file's samples replace the sample file's, and the waveform is drawn from
    // OffsetX.
    if (!cacheName.isEmpty() && Fs::IsFile(cacheName)) {
        WaveHeader cacheHeader;
        QList<qint16> cached;
        if (SampleFiles::ReadWaveSamples(cacheHeader, cached, cacheName) > 0) form.WaveSamples = cached;
        form.WaveOriginX = form.View.List.OffsetX;
    }
    form.Form_Load();
    ModalDialogs::Exec(form);
    // Pitches changes only on OK, saved with the CompPitchDatas setting.
    if (form.OkPressed) Pitches = form.View.List.Save(GlobalSettings::App().CompPitchDatas);
    return form.OkPressed;
}

bool Form2::ShowEditor(float pTempo, const QString& otoPath, const QString& cachePath, qint32& Index,
                       QList<qint32>& Notes, QList<qint32>& Lengs, QStringList& Words, QStringList& Datas,
                       QWidget* owner) {
    // An index outside the notes returns false without a message.
    if (Index < 0 || Index >= Words.size()) return false;
    // Written as !(pTempo > 0), so zero, negatives and NaN all stop here before the division
    // below.
    if (!(pTempo > 0)) {
        Prompts::Current().MsgBox(QStringLiteral("テンポが0のため、ピッチを編集できません。"),
                                  MsgBoxStyle::Exclamation, QString());
        return false;
    }
    const QString lyric = Words[Index];
    float pre = 0, overlap = 0;
    qint32 ovr = 0;
    // ovr is the next note's overlap minus its pre, so overlap 30 and pre 80 give -50; the last
    // note keeps 0.
    if (Index < Words.size() - 1) {
        OtoSettings::GetNotePreOverlap(Datas[Index + 1], Notes[Index + 1], Words[Index + 1], pre, overlap);
        ovr = CLng(double(overlap) - pre);
    }
    // pre and overlap are reused for this note; Offset2 is its pre rounded.
    OtoSettings::GetNotePreOverlap(Datas[Index], Notes[Index], lyric, pre, overlap);
    const qint16 Offset2 = CInt(pre);
    // The note's length in ms, e.g. 480 at tempo 125 gives 120.
    const qint32 pLength = CLng(Lengs[Index] * 31.25 / pTempo);

    // The prefix-mapped alias is tried first; the plain lyric is used when that alias has no entry
    // or no file on disk.
    QString key = OtoSettings::ApplyPrefixMap(Notes[Index], lyric);
    QStringList entry = OtoSettings::FindOtoEntry(key);
    // Paths are joined with a backslash.
    if (entry[0].isEmpty() || !Fs::IsFile(otoPath + QLatin1Char('\\') + entry[0])) {
        key = lyric;
        entry = OtoSettings::FindOtoEntry(key);
    }
    if (entry[0].isEmpty()) {
        Prompts::Current().MsgBox(
            QStringLiteral("「%1」は原音設定にないため、ピッチを編集できません。").arg(lyric),
            MsgBoxStyle::Exclamation, QString());
        return false;
    }
    QString otoFileName = otoPath + QLatin1Char('\\') + entry[0];
    const auto whole = [](const QString& text) { return CLng(Conventions::Val(text)); };
    // Entry fields 2 to 4 become whole numbers; Val takes each text's leading number.
    const qint32 pOffset = whole(entry[2]);
    const qint32 pFixed = whole(entry[3]);
    const qint32 pTail = whole(entry[4]);
    const float stp = float(Conventions::Val(NoteMan::GetNoteOption(Datas[Index], QStringLiteral("stp"))));
    QString cacheName = OtoSettings::FindCacheFile(cachePath, Index, lyric, Notes[Index]);

    // Padded to at least four fields so the pitch field exists; when written back, the padding
    // stays in the note's data.
    QStringList fields = Datas[Index].split(QLatin1Char('\t'));
    while (fields.size() <= kPitchField) fields.append(QString());
    QString pitches = fields[kPitchField];
    const bool ok = ShowDialog(pTempo, pitches, otoFileName, cacheName, pOffset, pFixed, pTail, pLength,
                               Offset2, ovr, stp, owner);
    // On cancel or error, the note's data is left as it was.
    if (!ok) return false;
    fields[kPitchField] = pitches;
    Datas[Index] = fields.join(QLatin1Char('\t'));
    return true;
}
