// The envelope editor: a note's volume envelope with its pre-utterance and overlap, as twelve number
// boxes and a graph of five draggable points.
#include "frmNotePropEx.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "EnvelopeText.h"
#include "ErrorTrap.h"
#include "GothicFont.h"
#include "LineControl.h"
#include "ModalDialogs.h"
#include "Twips.h"
#include "VbColor.h"
#include "modResource.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

constexpr qint32 kRed = VbColor::Rgb(255, 0, 0);

double Px(double twips) { return twips / Twips::PerPixel; }

}  // namespace

// Constructs the editor around a copy of the model. After building the controls, it fills the
// boxes from Model.Params and lays the graph out once for the starting size.
frmNotePropEx::frmNotePropEx(const EnvelopeModel& model, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), Model(model) {
    setObjectName(QStringLiteral("frmNotePropEx"));
    setWindowTitle(U(u"エンベロープ"));
    BuildControls();
    // While Loading is set, txtParam_Change ignores the textChanged signals from the fill below.
    // Without it, each fill would run CleanText, write back to Model.Params and re-lay the graph
    // once per box.
    Loading = true;
    for (int i = 0; i < EnvelopeModel::BoxCount; ++i) txtParam[i]->setText(Model.Params[i]);
    Loading = false;
    Form_Resize();
    modResource::LoadOwnTexts(this);
}

void frmNotePropEx::BuildControls() {
    // Starting size in twips. Form_Resize fits the graph to whatever size the window later has.
    resize(Twips::ToPixels(7320), Twips::ToPixels(2895));
    const QFont gothic = GothicFont(9);
    // Box i is the model's box i. The lambda passes that index to txtParam_Change, so an edit in a
    // box lands in Model.Params at the same index.
    for (int i = 0; i < EnvelopeModel::BoxCount; ++i) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("txtParam_%1").arg(i));
        t->setFont(gothic);
        t->setAlignment(Qt::AlignRight);
        Twips::SetWidth(*t, 435);
        Twips::SetHeight(*t, 270);
        connect(t, &QLineEdit::textChanged, this, [this, i] { txtParam_Change(i); });
        txtParam.push_back(t);
    }
    // Makes a caption sized to its text at a twip position and returns it, so callers can keep it
    // as a member.
    auto caption = [this, &gothic](const char* name, const QString& text, int left, int top) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        // The design leaves a caption such as "v2" three half-width characters before its box.
        l->setFont(gothic);
        l->adjustSize();
        Twips::SetLeft(*l, left);
        Twips::SetTop(*l, top);
        return l;
    };
    // Top row: caption, then its box.
    const struct {
        const char* name;
        const char* text;
        int captionX;
        int box;
        int boxX;
    } top[] = {{"Label1", "p1", 60, EnvelopeModel::P1, 240},     {"Label4", "v1", 720, EnvelopeModel::V1, 900},
               {"Label2", "p2", 1440, EnvelopeModel::P2, 1620},  {"Label5", "v2", 2100, EnvelopeModel::V2, 2280},
               {"Label10", "p5", 2820, EnvelopeModel::P5, 3000}, {"Label11", "v5", 3480, EnvelopeModel::V5, 3660},
               {"Label3", "p3", 4560, EnvelopeModel::P3, 4740},  {"Label6", "v3", 5220, EnvelopeModel::V3, 5400},
               {"Label12", "p4", 5940, EnvelopeModel::P4, 6120}, {"Label7", "v4", 6600, EnvelopeModel::V4, 6780}};
    // Captions sit 30 twips lower than their boxes (90 against 60) so the caption text lines up
    // with the box text.
    for (const auto& t : top) {
        caption(t.name, QString::fromLatin1(t.text), t.captionX, 90);
        Twips::SetLeft(*txtParam[t.box], t.boxX);
        Twips::SetTop(*txtParam[t.box], 60);
    }
    // Grey 360-twip dividers between the groups of the top row.
    for (int x : {1380, 2760, 4500, 5880}) {
        auto* line = new LineControl(this);
        line->SetBorderColor(VbColor::Rgb(128, 128, 128));
        line->SetPoints(x, 0, x, 360);
    }
    // Every button is made with autoDefault off. Only cmdOK, made default below, answers the Enter
    // key.
    auto button = [this](const char* name, const QString& text, int left, int width) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        Twips::SetLeft(*b, left);
        Twips::SetWidth(*b, width);
        Twips::SetHeight(*b, 255);
        return b;
    };
    cmdP5 = button("cmdP5", QStringLiteral("e"), 4140, 255);
    Twips::SetTop(*cmdP5, 60);
    // Label8 and Label9 get a top of 0 here. Form_Resize moves them to the bottom row.
    Label8 = caption("Label8", QStringLiteral("pre"), 60, 0);
    // The Pre and Ovl boxes get only a left here. Their top comes from Form_Resize with the other
    // bottom-row controls.
    Twips::SetLeft(*txtParam[EnvelopeModel::Pre], 360);
    Label9 = caption("Label9", QStringLiteral("ovl"), 900, 0);
    Twips::SetLeft(*txtParam[EnvelopeModel::Ovl], 1200);
    cmdGen = button("cmdGen", U(u"原音値"), 1800, 795);
    cmdGen->setToolTip(U(u"先行発声とオーバーラップを原音値に設定します"));
    cmdNormal = button("cmdNormal", U(u"正規化"), 2640, 795);
    cmdNormal->setToolTip(U(u"不正なパラメータを正規化します"));
    cmdReset = button("cmdReset", U(u"リセット"), 3480, 795);
    chkRelated = new QCheckBox(U(u"連動"), this);
    chkRelated->setObjectName(QStringLiteral("chkRelated"));
    chkRelated->setChecked(true);
    Twips::SetLeft(*chkRelated, 4380);
    Twips::SetWidth(*chkRelated, 735);
    Twips::SetHeight(*chkRelated, 255);
    // OK and Cancel start at left 0. Form_Resize right-aligns them on each resize.
    cmdOK = button("cmdOK", QStringLiteral("OK"), 0, 975);
    cmdOK->setDefault(true);
    Twips::SetHeight(*cmdOK, 315);
    cmdCancel = button("cmdCancel", U(u"ｷｬﾝｾﾙ"), 0, 975);
    Twips::SetHeight(*cmdCancel, 315);
    // Six red segments of the envelope graph. Their end points are set in Form_Resize from the
    // handle positions.
    LineControl** lines[] = {&Line1, &Line2, &Line3, &Line4, &Line5, &Line6};
    for (LineControl** line : lines) {
        *line = new LineControl(this);
        (*line)->SetBorderColor(kRed);
    }
    // Each handle is a 75-twip red square whose tooltip is p1, p2 and so on, from k + 1. The event
    // filter routes its mouse events to the lbHandle_ methods.
    for (int k = 0; k < EnvelopeModel::HandleCount; ++k) {
        auto* h = new QLabel(this);
        h->setObjectName(QStringLiteral("lbHandle_%1").arg(k));
        h->setAutoFillBackground(true);
        h->setStyleSheet(QStringLiteral("background: red;"));
        h->setCursor(Qt::CrossCursor);
        h->setToolTip(QStringLiteral("p%1").arg(k + 1));
        Twips::SetWidth(*h, 75);
        Twips::SetHeight(*h, 75);
        h->installEventFilter(this);
        lbHandle.push_back(h);
    }
    connect(cmdGen, &QPushButton::clicked, this, &frmNotePropEx::cmdGen_Click);
    connect(cmdNormal, &QPushButton::clicked, this, &frmNotePropEx::cmdNormal_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmNotePropEx::cmdReset_Click);
    connect(cmdP5, &QPushButton::clicked, this, &frmNotePropEx::cmdP5_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmNotePropEx::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNotePropEx::cmdCancel_Click);
    // setChecked(true) runs before this connection is made. Model.Related therefore keeps the
    // value the model was built with until the user toggles the box.
    connect(chkRelated, &QCheckBox::toggled, this, [this](bool on) { Model.Related = on; });
}

// Model.Place gives an empty layout when the window is too low. The lines and handles are then
// hidden, and paintEvent draws nothing.
void frmNotePropEx::Form_Resize() {
    const double sw = Twips::ScaleWidth(*this);
    const double sh = Twips::ScaleHeight(*this);
    layout_ = Model.Place(sw, sh);
    if (layout_) {
        const EnvelopeModel::Layout& l = *layout_;
        // Lefts in the order 0, 1, 4, 3, 2, then the tops.
        for (int k : {0, 1, 4, 3, 2}) Twips::SetLeft(*lbHandle[k], l.Left[k]);
        for (int k : {0, 1, 4, 3, 2}) Twips::SetTop(*lbHandle[k], l.Top[k]);
        // point(k) is handle k's left and top plus 30 twips, a spot near the middle of its 75-twip
        // square.
        auto point = [&](int k) { return std::pair{l.Left[k] + 30, l.Top[k] + 30}; };
        const double baseY = l.GraphBottom + 30;
        auto join = [](LineControl* line, std::pair<double, double> a, std::pair<double, double> b) {
            line->SetPoints(a.first, a.second, b.first, b.second);
        };
        // The segments run, in time order, from the baseline to p1, then p2, p5 (handle 4), p3 and
        // p4, and back to the baseline. So Line6 is the segment that joins p2 to p5.
        join(Line1, {90, baseY}, point(0));
        join(Line2, point(0), point(1));
        join(Line6, point(1), point(4));
        join(Line3, point(4), point(2));
        join(Line4, point(2), point(3));
        join(Line5, point(3), {l.GraphRight + 30, baseY});
    }
    for (QWidget* w : {static_cast<QWidget*>(Line1), static_cast<QWidget*>(Line2), static_cast<QWidget*>(Line3),
                       static_cast<QWidget*>(Line4), static_cast<QWidget*>(Line5), static_cast<QWidget*>(Line6)}) {
        w->setVisible(layout_.has_value());
    }
    for (QLabel* h : lbHandle) {
        h->setVisible(layout_.has_value());
        // Handles are raised above the red lines so they stay on top and keep catching the mouse.
        h->raise();
    }
    // The bottom row sits 60 twips above the window's bottom edge. For example, with a client
    // width of 7000 twips, Cancel (975 wide) goes to left 5965 and OK to left 4930.
    const double y = sh - Twips::Height(*cmdCancel) - 60;
    Twips::SetLeft(*cmdCancel, sw - Twips::Width(*cmdCancel) - 60);
    Twips::SetLeft(*cmdOK, Twips::Left(*cmdCancel) - 60 - Twips::Width(*cmdOK));
    for (QWidget* w : {static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(cmdOK),
                       static_cast<QWidget*>(txtParam[EnvelopeModel::Pre]),
                       static_cast<QWidget*>(txtParam[EnvelopeModel::Ovl]), static_cast<QWidget*>(cmdGen),
                       static_cast<QWidget*>(cmdNormal), static_cast<QWidget*>(chkRelated),
                       static_cast<QWidget*>(cmdReset)}) {
        Twips::SetTop(*w, y);
    }
    // The captions are 60 twips lower than their boxes, as in the top row.
    Twips::SetTop(*Label8, y + 60);
    Twips::SetTop(*Label9, y + 60);
    // Repaints, so the white area and the guide lines follow the new layout.
    update();
}

// Draws the white graph area, from 390 twips down to 30 below GraphBottom. Over it go a pink
// horizontal guide and vertical lines at PreX (grey) and OvlX (blue), all drawn under the child
// handles and lines.
void frmNotePropEx::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (!layout_) return;
    const EnvelopeModel::Layout& l = *layout_;
    const double sw = Twips::ScaleWidth(*this);
    QPainter p(this);
    p.fillRect(QRectF(Px(90), Px(390), Px(sw - 180), Px(l.GraphBottom + 30 - 390)), Qt::white);
    // For example, a GraphBottom of 1800 puts this guide at 1110 twips.
    const double y100 = l.GraphBottom / 2 + 210;
    p.setPen(QColor(255, 192, 255));
    p.drawLine(QPointF(Px(90), Px(y100)), QPointF(Px(sw - 75), Px(y100)));
    p.setPen(QColor(128, 128, 128));
    p.drawLine(QPointF(Px(l.PreX), Px(390)), QPointF(Px(l.PreX), Px(l.GraphBottom + 30)));
    p.setPen(QColor(0, 128, 255));
    p.drawLine(QPointF(Px(l.OvlX), Px(390)), QPointF(Px(l.OvlX), Px(l.GraphBottom + 30)));
}

void frmNotePropEx::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

// Each accepted edit is stored in Model.Params and the whole graph is laid out again. Drags and
// the command buttons reach the model this way too, through SetBoxes.
void frmNotePropEx::txtParam_Change(int Index) {
    if (Loading) return;
    TrapErrors([&] {
        QLineEdit* box = txtParam[Index];
        const QString text = box->text();
        const QString clean = EnvelopeModel::CleanText(text);
        if (clean != text) {
            box->setText(clean);  // runs this handler again with the clean text
            return;
        }
        Model.Params[Index] = text;
        Form_Resize();
    });
}

// Stores where the press landed inside the handle, in twips. Only the left button starts a drag,
// and the handle index is not needed because only one drag can be active.
void frmNotePropEx::lbHandle_MouseDown(int Index, Qt::MouseButton Button, double X, double Y) {
    Q_UNUSED(Index);
    if (Button != Qt::LeftButton) return;
    DragStartX = X;
    DragStartY = Y;
    Dragging = true;
}

// The proposed position is the handle's left or top plus how far the pointer has moved from the
// grab point. For example, a handle at left 1000 grabbed at 30 and now at 45 proposes 1015. The
// handle is placed only after SetBoxes, so r.Left/r.Top win over the position the box changes gave
// it through Form_Resize.
void frmNotePropEx::lbHandle_MouseMove(int Index, double X, double Y) {
    if (!Dragging || !layout_) return;
    QLabel* h = lbHandle[Index];
    const EnvelopeModel::DragResult r =
        Model.Drag(Index, Twips::Left(*h) + X - DragStartX, Twips::Top(*h) + Y - DragStartY, *layout_);
    SetBoxes(r.Boxes);
    Twips::SetLeft(*h, r.Left);
    Twips::SetTop(*h, r.Top);
}

// Any release ends the drag, whichever handle it comes from.
void frmNotePropEx::lbHandle_MouseUp() { Dragging = false; }

// Loading is false here, so each setText goes through txtParam_Change. The cleaned text then
// reaches Model.Params and the graph follows.
void frmNotePropEx::SetBoxes(const std::vector<EnvelopeModel::BoxText>& boxes) {
    for (const EnvelopeModel::BoxText& b : boxes) txtParam[b.Box]->setText(b.Text);
}

// Gen and Normalize work from the model's present values. Reset and AddPoint5 are static and give
// fixed box texts.
void frmNotePropEx::cmdGen_Click() { SetBoxes(Model.Gen()); }
void frmNotePropEx::cmdNormal_Click() { SetBoxes(Model.Normalize()); }
void frmNotePropEx::cmdReset_Click() { SetBoxes(EnvelopeModel::Reset()); }
void frmNotePropEx::cmdP5_Click() { SetBoxes(EnvelopeModel::AddPoint5()); }

// ShowDialog reads Confirmed after the modal loop returns.
void frmNotePropEx::cmdOK_Click() {
    Confirmed = true;
    accept();
}

void frmNotePropEx::cmdCancel_Click() {
    Confirmed = false;
    reject();
}

// Mouse events on a handle are turned into twip positions inside that handle (pixels cut to int
// first) and consumed. The cast is used only in the mouse cases, and every other event goes on to
// QDialog.
bool frmNotePropEx::eventFilter(QObject* watched, QEvent* event) {
    for (int k = 0; k < int(lbHandle.size()); ++k) {
        if (watched != lbHandle[k]) continue;
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                lbHandle_MouseDown(k, mouse->button(), Twips::FromPixels(int(mouse->position().x())),
                                   Twips::FromPixels(int(mouse->position().y())));
                return true;
            case QEvent::MouseMove:
                lbHandle_MouseMove(k, Twips::FromPixels(int(mouse->position().x())),
                                   Twips::FromPixels(int(mouse->position().y())));
                return true;
            case QEvent::MouseButtonRelease:
                lbHandle_MouseUp();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QVariant frmNotePropEx::ShowDialog(float& Tempo, qint32& Length, QString& env, QString& pre, QString& ovl,
                                   float& pre0, float& ovl0, float& pre1, float& ovl1, QWidget* owner) {
    // The zero check comes first, so nothing is shown and env is left untouched for a zero length
    // or tempo.
    if (Length == 0 || Tempo == 0) return {};
    // The default envelope is written to the caller's env even when the dialog is later cancelled.
    if (env.isEmpty()) env = EnvelopeText::kDefault;
    frmNotePropEx form(EnvelopeModel(Tempo, Length, env, pre, ovl, pre0, ovl0, pre1, ovl1), owner);
    ModalDialogs::Exec(form);
    // Build writes env, pre and ovl back only on OK. A cancel leaves them as they were, apart from
    // the default above.
    if (form.Confirmed) form.Model.Build(env, pre, ovl);
    return QVariant(form.Confirmed);
}
