// The vowel combining dialog: the joining settings, the two envelope shapes, and the run.
#include "frmAutoCombine.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <exception>

#include "Conventions.h"
#include "ErrorTrap.h"
#include "ModalDialogs.h"
#include "ToolSettings.h"
#include "Twips.h"
#include "modResource.h"

namespace {

// This is the settings file read by Form_Load and written by Form_Unload.
const QString kIni = QStringLiteral("autocomb.ini");
// Every position and size in this file is in twips and goes through this conversion.
int Px(int twips) { return Twips::ToPixels(twips); }
QString CheckText(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }
// Any value whose number is nonzero ticks the box. For example, "1" and "2" both tick it, and "0"
// clears it.
void SetCheck(QCheckBox* box, const QString& value) {
    box->setChecked(Conventions::CLng(Conventions::Val(value)) != 0);
}
// Text that TryStrict accepts is kept exactly as typed, and only rejected text is replaced.
void ReplaceUnlessNumber(QLineEdit* box, const char* replacement) {
    double x = 0;
    if (!Conventions::TryStrict(box->text(), x)) box->setText(QString::fromLatin1(replacement));
}

}  // namespace

frmAutoCombine::frmAutoCombine(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAutoCombine"));
    setWindowTitle(QStringLiteral("自動母音結合"));
    const auto label = [&](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setGeometry(Px(x), Px(y), Px(w), Px(300));
    };
    const auto edit = [&](const char* name, const QString& text, int x, int y, int w) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(Px(x), Px(y), Px(w), Px(300));
        return e;
    };
    const auto check = [&](const char* name, const QString& text, bool on, int x, int y) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(on);
        c->setGeometry(Px(x), Px(y), Px(2400), Px(300));
        return c;
    };
    // These defaults are the same values as VowelCombine::Params' defaults.
    chkEnabled = check("chkEnabled", QStringLiteral("母音結合"), true, 120, 120);
    label(QStringLiteral("対象"), 240, 480, 600);
    txtTargets = edit("txtTargets", QStringLiteral("あ,い,う,え,お,ん"), 840, 480, 3600);
    label(QStringLiteral("幅"), 240, 900, 600);
    txtWidth = edit("txtWidth", QStringLiteral("100"), 840, 900, 720);
    label(QStringLiteral("ミリ秒"), 1620, 900, 720);
    label(QStringLiteral("開始"), 2460, 900, 600);
    txtStart = edit("txtStart", QStringLiteral("-50"), 3060, 900, 720);
    label(QStringLiteral("ミリ秒"), 3840, 900, 720);
    label(QStringLiteral("減"), 240, 1320, 600);
    txtPer = edit("txtPer", QStringLiteral("0.95"), 840, 1320, 720);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(Px(3300), Px(1680), Px(1200), Px(420));
    // Only this button sets run_. Closing the window any other way returns without a run.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    // Both envelope sections start at 2760 twips or more, below the compact height of 2730, so
    // they stay hidden until the window is made full height.
    chkEnv1 = check("chkEnv1", QStringLiteral("Env type 1"), false, 120, 2760);
    label(QStringLiteral("対象"), 240, 3120, 600);
    txtTarget2 = new QPlainTextEdit(this);
    txtTarget2->setObjectName(QStringLiteral("txtTarget2"));
    txtTarget2->setPlainText(QStringLiteral(
        "さ,し,す,せ,そ,しゃ,しゅ,しぇ,しょ,ち,ちゃ,ちゅ,ちぇ,ちょ,つ,つぁ,つぃ,つぇ,つぉ,は,ひ,ふ,へ,ほ,ひゃ,ひゅ,ひぇ,ひょ"));
    txtTarget2->setGeometry(Px(840), Px(3120), Px(2400), Px(720));
    label(QStringLiteral("開始"), 240, 3960, 600);
    txtE1st = edit("txtE1st", QStringLiteral("95"), 840, 3960, 600);
    label(QStringLiteral("上"), 1560, 3960, 300);
    txtE1top = edit("txtE1top", QStringLiteral("115"), 1860, 3960, 600);
    label(QStringLiteral("下"), 2580, 3960, 300);
    txtE1mid = edit("txtE1mid", QStringLiteral("75"), 2880, 3960, 600);
    label(QStringLiteral("％"), 3540, 3960, 300);

    chkEnvOther = check("chkEnvOther", QStringLiteral("Env type その他"), false, 120, 4680);
    label(QStringLiteral("上"), 240, 5100, 300);
    txtEOtop = edit("txtEOtop", QStringLiteral("130"), 540, 5100, 600);
    label(QStringLiteral("中"), 1260, 5100, 300);
    txtEOmid = edit("txtEOmid", QStringLiteral("100"), 1560, 5100, 600);
    label(QStringLiteral("下"), 2280, 5100, 300);
    txtEObtm = edit("txtEObtm", QStringLiteral("75"), 2580, 5100, 600);
    label(QStringLiteral("％"), 3240, 5100, 300);

    // Only these three boxes are checked when they lose focus. The envelope boxes are not checked,
    // and paintEvent clamps their levels instead.
    for (QLineEdit* box : {txtPer, txtStart, txtWidth}) box->installEventFilter(this);
    for (QLineEdit* box : {txtE1st, txtE1top, txtE1mid, txtEOtop, txtEOmid, txtEObtm}) {
        // Each change repaints the dialog, so the envelope shapes follow the typed levels.
        connect(box, &QLineEdit::textChanged, this, [this] { update(); });
    }
    setFixedWidth(Px(4800));
    // The window starts compact; Form_Load makes it full height when an envelope is enabled.
    SetHeightTwips(kCompactHeight);
    modResource::LoadOwnTexts(this);
}

bool frmAutoCombine::ShowDialog(float pTempo, qint32 st, qint32 en, QList<qint32>& Notes, QList<qint32>& Lengs,
                                QStringList& Words, QStringList& Datas, QWidget* owner) {
    frmAutoCombine form(owner);
    // Settings are read before the dialog is shown, so the boxes show the saved values.
    form.Form_Load();
    // The dialog returns here after OK or a close; run_ tells the two apart.
    ModalDialogs::Exec(form);
    // An error from the run is held back until Form_Unload has written the settings, and is then
    // passed on.
    std::exception_ptr error;
    if (form.run_) {
        try {
            // VowelCombine::Run works on a copy, so an error leaves Datas as it was.
            VowelCombine::Run(form.ReadParams(), pTempo, st, en, Notes, Lengs, Words, Datas);
        } catch (...) {
            error = std::current_exception();
        }
    }
    // If the window was closed with its close button, closeEvent has already run this, and the
    // unloaded_ flag makes this second call do nothing.
    form.Form_Unload();
    if (error) std::rethrow_exception(error);
    return form.run_;
}

VowelCombine::Params frmAutoCombine::ReadParams() const {
    const auto v = [](const QLineEdit* box) { return Conventions::Val(box->text()); };
    // The values are given by position and must follow the order of the fields of
    // VowelCombine::Params.
    return {chkEnabled->isChecked(), txtTargets->text(), v(txtWidth), v(txtStart), v(txtPer),
            chkEnv1->isChecked(),    txtTarget2->toPlainText(), v(txtE1st), v(txtE1top), v(txtE1mid),
            chkEnvOther->isChecked(), v(txtEOtop), v(txtEOmid), v(txtEObtm)};
}

void frmAutoCombine::cmdOK_Click() {
    run_ = true;
    done(QDialog::Accepted);
}

// The settings file's failures are shown, never passed on: a confirmed run still gets its undo step.
void frmAutoCombine::Form_Load() {
    // Both envelopes are cleared first, so a settings file without the EnvType1 or EnvOther key
    // leaves them off and the window compact.
    chkEnv1->setChecked(false);
    chkEnvOther->setChecked(false);
    TrapErrors([this] {
        const auto lines = ToolSettings::ReadIni(kIni);
        if (!lines) return;
        // Each key is tested on its own and unknown keys are ignored. For a key given twice, the
        // later line wins.
        for (const auto& [key, value] : *lines) {
            if (key == u"Enabled") SetCheck(chkEnabled, value);
            if (key == u"EnvType1") SetCheck(chkEnv1, value);
            if (key == u"EnvOther") SetCheck(chkEnvOther, value);
            if (key == u"Targets") txtTargets->setText(value);
            if (key == u"Width") txtWidth->setText(value);
            if (key == u"Start") txtStart->setText(value);
            if (key == u"Rate") txtPer->setText(value);
            if (key == u"Target2") txtTarget2->setPlainText(value);
            if (key == u"ET1Start") txtE1st->setText(value);
            if (key == u"ET1Top") txtE1top->setText(value);
            if (key == u"ET1Mid") txtE1mid->setText(value);
            if (key == u"ETOTop") txtEOtop->setText(value);
            if (key == u"ETOMid") txtEOmid->setText(value);
            if (key == u"ETOBtm") txtEObtm->setText(value);
        }
    });
    // The height is chosen after reading, so it follows the loaded check boxes.
    SetHeightTwips(chkEnv1->isChecked() || chkEnvOther->isChecked() ? kFullHeight : kCompactHeight);
}

void frmAutoCombine::Form_Unload() {
    // Settings are written at most once per dialog, however many of closeEvent and ShowDialog
    // reach here.
    if (unloaded_) return;
    unloaded_ = true;
    TrapErrors([this] {
        // A line break in the multi-line list would end its line in the file.
        QString target2 = txtTarget2->toPlainText();
        // CR LF is replaced first, so it becomes a single comma. A lone CR or LF then becomes a
        // comma each.
        target2.replace(QStringLiteral("\r\n"), QStringLiteral(",")).replace(u'\n', u',').replace(u'\r', u',');
        // The boxes' texts are written as typed, not normalized. The next Form_Load reads them
        // back unchanged.
        ToolSettings::WriteIni(kIni, {{QStringLiteral("Enabled"), CheckText(chkEnabled)},
                                      {QStringLiteral("Targets"), txtTargets->text()},
                                      {QStringLiteral("Width"), txtWidth->text()},
                                      {QStringLiteral("Start"), txtStart->text()},
                                      {QStringLiteral("Rate"), txtPer->text()},
                                      {QStringLiteral("EnvType1"), CheckText(chkEnv1)},
                                      {QStringLiteral("Target2"), target2},
                                      {QStringLiteral("ET1Start"), txtE1st->text()},
                                      {QStringLiteral("ET1Top"), txtE1top->text()},
                                      {QStringLiteral("ET1Mid"), txtE1mid->text()},
                                      {QStringLiteral("EnvOther"), CheckText(chkEnvOther)},
                                      {QStringLiteral("ETOTop"), txtEOtop->text()},
                                      {QStringLiteral("ETOMid"), txtEOmid->text()},
                                      {QStringLiteral("ETOBtm"), txtEObtm->text()}});
    });
}

// A double click on the dialog switches between the compact and full heights.
void frmAutoCombine::Form_DblClick() { SetHeightTwips(heightTwips_ == kFullHeight ? kCompactHeight : kFullHeight); }

// Text that is not a number is replaced: the rate by "1.0", and the start and width by "0".
void frmAutoCombine::txtPer_LostFocus() { ReplaceUnlessNumber(txtPer, "1.0"); }
void frmAutoCombine::txtStart_LostFocus() { ReplaceUnlessNumber(txtStart, "0"); }
void frmAutoCombine::txtWidth_LostFocus() { ReplaceUnlessNumber(txtWidth, "0"); }

int frmAutoCombine::HeightTwips() const { return heightTwips_; }

// The height is kept in twips because the pixel height alone cannot be turned back into the twips
// value that Form_DblClick compares.
void frmAutoCombine::SetHeightTwips(int twips) {
    heightTwips_ = twips;
    setFixedHeight(Px(twips));
}

void frmAutoCombine::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QDialog::closeEvent(event);
}

void frmAutoCombine::mouseDoubleClickEvent(QMouseEvent*) { Form_DblClick(); }

bool frmAutoCombine::eventFilter(QObject* watched, QEvent* event) {
    // Only the three boxes given the filter in the constructor can match here.
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtPer) txtPer_LostFocus();
        if (watched == txtStart) txtStart_LostFocus();
        if (watched == txtWidth) txtWidth_LostFocus();
    }
    // The event is still passed to QDialog::eventFilter, so the focus change goes on as usual.
    return QDialog::eventFilter(watched, event);
}

void frmAutoCombine::showEvent(QShowEvent* event) {
    // The dialog is centred on the owner's top-level window, not on the owner widget itself.
    if (QWidget* owner = parentWidget()) move(owner->window()->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

// The shapes of the two envelopes beside their sections: levels as the boxes give them, over a base line.
void frmAutoCombine::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    const auto shape = [&](int top, const QList<double>& levels) {
        const int left = Px(3720), width = Px(960), base = Px(top + 600);
        // A level of 150 stands 480 twips above the base line. Levels are clamped to 0..200, so
        // the highest point is 640 twips above it.
        const double scale = Px(480) / 150.0;
        painter.setPen(Qt::black);
        painter.drawLine(left, base, left + width, base);
        painter.setPen(Qt::blue);
        // The blue mark is a fixed vertical line, 540 twips tall, at a sixth of the width. It does
        // not depend on the levels.
        painter.drawLine(left + width / 6, base, left + width / 6, base - Px(540));
        painter.setPen(Qt::red);
        QPoint last(left, base);
        for (int k = 0; k < levels.size(); ++k) {
            const QPoint next(left + width * (k + 1) / (levels.size() + 1),
                              base - int(std::clamp(levels[k], 0.0, 200.0) * scale));
            painter.drawLine(last, next);
            last = next;
        }
        // The red line ends back on the base line at the right edge.
        painter.drawLine(last, QPoint(left + width, base));
    };
    const auto v = [](const QLineEdit* box) { return Conventions::Val(box->text()); };
    shape(2760, {v(txtE1st), v(txtE1top), v(txtE1mid)});
    shape(4680, {v(txtEOtop), v(txtEOmid), v(txtEObtm)});
}
