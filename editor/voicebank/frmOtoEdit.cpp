// The graphic editor of one oto entry: waveform, pitch and five draggable timing handles.
#include "frmOtoEdit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "DrawOpPainter.h"
#include "ErrorTrap.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "LineControl.h"
#include "ModalDialogs.h"
#include "Module1.h"
#include "PictureBox.h"
#include "RenderCache.h"
#include "SamplePlayer.h"
#include "ScrollBar.h"
#include "Twips.h"
#include "frmVoicesetManager.h"
#include "modFileMap.h"
#include "modResource.h"

namespace {

// Wraps a UTF-16 literal so the Japanese captions can be written directly in the source.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

// Every handler in this window passes this caption to TrapErrors.
const QString kManagerError = Text(u"予期しないエラー");
// One caption per handle, indexed like Label1. The constructor reads kTags[i] for each i below
// OtoView::ValueCount, so this array needs at least that many entries. Each caption becomes the
// handle's "Tag" property and is shown in the marker label while that handle is dragged.
const char16_t* const kTags[] = {u"左ブランク(Top of Data)", u"固定範囲", u"右ブランク(End of Data)",
                                 u"先行発声(Top of Note)", u"Overlap"};

// With autoDefault off, no button becomes the dialog's default, so Enter does not click whichever
// button has focus. Width and height are given in twips and converted by Twips.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, double width, double height) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    Twips::SetWidth(*button, width);
    Twips::SetHeight(*button, height);
    return button;
}

}  // namespace

// The handles are plain transparent labels. Their mouse events reach the Label1_* handlers only
// through the event filter installed on each one.
frmOtoEdit::frmOtoEdit(frmVoicesetManager& owner)
    : QDialog(&owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), owner_(owner) {
    setObjectName(QStringLiteral("frmOtoEdit"));
    Picture = new PictureBox(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    // The loop index is the value index: Label1[i] is the handle that View.Release later receives
    // as index i.
    for (int i = 0; i < OtoView::ValueCount; ++i) {
        auto* handle = new QLabel(this);
        handle->setObjectName(QStringLiteral("Label1_%1").arg(i));
        handle->setAttribute(Qt::WA_TranslucentBackground);
        handle->setCursor(Qt::CrossCursor);
        handle->setProperty("Tag", Text(kTags[i]));
        handle->installEventFilter(this);
        Label1.push_back(handle);
    }
    // Line1 is the vertical guide. It stays hidden except between a left press on a handle and the
    // release.
    Line1 = new LineControl(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->SetBorderColor(0x404040);
    Line1->hide();
    // Label5 is the marker label that follows the pointer during a drag. It is hidden until then.
    Label5 = new QLabel(Text(u"←ブランク"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->adjustSize();
    Label5->hide();
    // The "P" box: a double-click on it, caught in eventFilter, renders and plays a preview of the
    // current entry.
    Label2 = new QLabel(QStringLiteral("P"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label2->setStyleSheet(QStringLiteral("background: white;"));
    Twips::Move(*Label2, 660, 60, 255, 255);
    Label2->installEventFilter(this);
    cmdZoomIn = NewButton(this, "cmdZoomIn", QStringLiteral("+"), 255, 255);
    Twips::Move(*cmdZoomIn, 60, 60, 255, 255);
    cmdZoomOut = NewButton(this, "cmdZoomOut", QStringLiteral("-"), 255, 255);
    Twips::Move(*cmdZoomOut, 360, 60, 255, 255);
    HScroll1 = new ScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // Only the size is set here. Form_Resize places cmdUp, cmdDn and cmdCancel against the bottom
    // right corner on every resize.
    cmdUp = NewButton(this, "cmdUp", Text(u"↑"), 375, 315);
    cmdDn = NewButton(this, "cmdDn", Text(u"↓"), 375, 315);
    cmdCancel = NewButton(this, "cmdCancel", Text(u"閉じる"), 975, 315);

    connect(cmdZoomIn, &QPushButton::clicked, this, [this] { cmdZoomIn_Click(); });
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] { cmdZoomOut_Click(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdUp_Click(); });
    connect(cmdDn, &QPushButton::clicked, this, [this] { cmdDn_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(HScroll1, &ScrollBar::Change, this, [this] { HScroll1_Change(); });
    modResource::LoadOwnTexts(this);
}

// The folder and cache paths are copied into the form. lvOwner is only checked for null.
bool frmOtoEdit::ShowDialog(QString& otoFolder, QString& CacheDir, frmVoicesetManager& owner,
                            QTreeWidget*& lvOwner) {
    const int row = owner.SelectedRow();
    // With no selected row or no list, no window opens.
    if (row < 0 || !lvOwner) return false;
    frmOtoEdit form(owner);
    form.otoFolder_ = otoFolder;
    form.cacheDir_ = CacheDir;
    // These view values are set before the entry loads. The scroll bar reads FirstScrollValue only
    // after LoadEntryValues has filled the view.
    form.View.Z = 2;
    form.View.S = 0;
    form.LoadEntryValues(row);
    form.HScroll1->SetValue(form.View.FirstScrollValue());
    // Form_Load sizes, places and lays out the window before the modal loop starts.
    form.Form_Load();
    ModalDialogs::Exec(form);
    return false;
}

void frmOtoEdit::Form_Load() {
    setWindowTitle(View.FileName);
    Line1->hide();
    Line1->SetY1(0);
    // Each handle is 135 twips wide and is placed with its left edge 60 twips before its value's
    // x. For example, a value at x = 1000 gives a handle spanning 940 to 1075, and the drag guide
    // is drawn at 940 + 60 = 1000.
    for (QLabel* handle : Label1) Twips::SetWidth(*handle, 135);
    resize(Twips::ToPixels(10230), Twips::ToPixels(3315));
    // Directly below the manager, kept above the bottom of the screen.
    const QRect ownerFrame = owner_.frameGeometry();
    int top = ownerFrame.bottom() + 1;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Only the primary screen is considered. If the window would end lower than 480 twips
        // above that screen's bottom, it is pulled up to end there, even if it then overlaps the
        // manager.
        const int bottomLimit = screen->geometry().height() - Twips::ToPixels(480);
        if (top + height() > bottomLimit) top = bottomLimit - height();
    }
    move(ownerFrame.left(), top);
    // The layout is run directly here because the resize above happens before the dialog is shown.
    Form_Resize();
}

void frmOtoEdit::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmOtoEdit::Form_Resize() {
    const double W = Twips::ScaleWidth(*this), H = Twips::ScaleHeight(*this);
    // The picture covers the whole client area. It is lowered beneath its siblings so the handles,
    // labels and buttons stay clickable on top of it.
    Picture->setGeometry(rect());
    Picture->lower();
    const double barHeight = Twips::Height(*HScroll1);
    SkipErrors([&] { Line1->SetY2(H); });
    SkipErrors([&] { Twips::Move(*HScroll1, 0, H - barHeight, W, barHeight); });
    SkipErrors([&] {
        // The buttons sit 120 twips above the scroll bar, and Cancel sits 120 twips from the right
        // edge. Example: W = 10000 puts Cancel at 10000 − 975 − 120 = 8905, cmdDn at 8905 − 375 −
        // 480 = 8050, and cmdUp at 8050 − 375 − 120 = 7555.
        const double top = H - barHeight - Twips::Height(*cmdCancel) - 120;
        Twips::SetTop(*cmdCancel, top);
        Twips::SetLeft(*cmdCancel, W - Twips::Width(*cmdCancel) - 120);
        Twips::SetTop(*cmdDn, top);
        Twips::SetLeft(*cmdDn, Twips::Left(*cmdCancel) - Twips::Width(*cmdDn) - 480);
        Twips::SetTop(*cmdUp, top);
        Twips::SetLeft(*cmdUp, Twips::Left(*cmdDn) - Twips::Width(*cmdUp) - 120);
    });
    // The view gets the client size, plus half the height that remains above the scroll bar,
    // before the scroll range and the drawing are recomputed from it.
    View.W = W;
    View.H = H;
    View.Y0 = (H - barHeight) / 2;
    SkipErrors([&] { ScrollRange(); });
    SkipErrors([&] {
        // Handles 0 to 2 span the full height, while 3 and 4 cover only the middle 50% and 60%.
        // Because 3 and 4 were created later they stack above the others. Where handles coincide,
        // the first three can still be grabbed near the top and bottom edges.
        for (int i = 0; i < 3; ++i) {
            Twips::SetTop(*Label1[i], 0);
            Twips::SetHeight(*Label1[i], H);
        }
        Twips::SetTop(*Label1[3], 0.25 * H);
        Twips::SetHeight(*Label1[3], 0.5 * H);
        Twips::SetTop(*Label1[4], 0.2 * H);
        Twips::SetHeight(*Label1[4], 0.6 * H);
    });
    SkipErrors([&] { DrawOtoView(); });
}

void frmOtoEdit::ScrollRange() {
    // When the view gives no large change, the bar keeps its previous one. A value that is given
    // is raised to at least 1.
    if (const auto large = View.LargeChange()) HScroll1->SetLargeChange(std::max(1, *large));
    HScroll1->SetMax(View.ScrollMax());
}

void frmOtoEdit::HScroll1_Change() {
    TrapErrors(
        [this] {
            // Each step of the bar is multiplied by 60 before it is handed to the view.
            View.S = HScroll1->Value() * 60.0;
            DrawOtoView();
        },
        kManagerError);
}

// The view builds the whole picture as drawing operations. After painting, each handle is moved so
// its left edge is 60 twips before its value's x, which also undoes any unreleased drag offset.
void frmOtoEdit::DrawOtoView() {
    Picture->Cls();
    DrawOpPainter::Paint(*Picture, View.DrawOtoView());
    for (int i = 0; i < OtoView::ValueCount; ++i) Twips::SetLeft(*Label1[i], View.ValueX(i) - 60);
}

// The entry's ValueCount columns, starting at OtoListEntry::Offset, are passed as text. Changed is
// reset only when LoadEntry succeeds; after a failure it keeps its old state. The title follows
// FileName whenever that is non-empty.
void frmOtoEdit::LoadEntryValues(int row) {
    const OtoListEntry& entry = owner_.Model.List.Row(row);
    std::array<QString, OtoView::ValueCount> texts;
    for (int v = 0; v < OtoView::ValueCount; ++v) texts[v] = entry.columns[OtoListEntry::Offset + v];
    if (View.LoadEntry(otoFolder_ + u'\\' + entry.name(), texts)) Changed = false;
    if (!View.FileName.isEmpty()) setWindowTitle(View.FileName);
}

// This is the reverse of LoadEntryValues: the same columns receive each value formatted by MsText.
void frmOtoEdit::StoreEntryValues(int row) {
    OtoListEntry& entry = owner_.Model.List.Row(row);
    for (int v = 0; v < OtoView::ValueCount; ++v) entry.columns[OtoListEntry::Offset + v] = OtoView::MsText(View.Values[v]);
}

// This does nothing unless a release marked the entry changed. Changed is not cleared here; only a
// successful LoadEntryValues clears it.
void frmOtoEdit::SaveValues() {
    if (!Changed) return;
    const int row = owner_.SelectedRow();
    if (row < 0) return;
    StoreEntryValues(row);
    owner_.UpdateRow(row);
    owner_.ShowParams();
    QString sample = owner_.Model.List.Row(row).name();
    // Cached renders are deleted by the name without its extension: "a.wav" becomes "a". The match
    // is case-sensitive, so "a.WAV" is passed unchanged.
    if (sample.endsWith(QStringLiteral(".wav"))) sample.chop(4);
    RenderCache::DeleteSampleCache(cacheDir_, sample);
    owner_.ListView1->viewport()->update();
    // Pending events are processed so the manager's list repaints before control returns to the
    // release handler.
    QCoreApplication::processEvents();
}

// The editor is reloaded from whatever row the manager has selected now. Nothing happens when
// there is no selection.
void frmOtoEdit::UpdateForm() {
    const int row = owner_.SelectedRow();
    if (row < 0) return;
    LoadEntryValues(row);
    ScrollRange();
    DrawOtoView();
    owner_.ListView1->scrollToItem(owner_.ListView1->topLevelItem(row));
}

void frmOtoEdit::cmdZoomIn_Click() {
    TrapErrors(
        [this] {
            if (View.Z <= 0.25) return;
            View.ZoomIn();
            // The scroll range is refreshed before the redraw, so the bar matches the view's new
            // state.
            ScrollRange();
            DrawOtoView();
        },
        kManagerError);
}

void frmOtoEdit::cmdZoomOut_Click() {
    TrapErrors(
        [this] {
            if (View.Z >= 8) return;
            View.ZoomOut();
            ScrollRange();
            DrawOtoView();
        },
        kManagerError);
}

void frmOtoEdit::cmdDn_Click() {
    TrapErrors(
        [this] {
            const int row = owner_.SelectedRow();
            // At the last row the selection stays where it is, but UpdateForm still reloads and
            // redraws that row.
            if (row >= 0 && row + 1 < owner_.Model.List.Count()) {
                owner_.SelectRow(row + 1);
                owner_.ShowParams();
            }
            UpdateForm();
        },
        kManagerError);
}

void frmOtoEdit::cmdUp_Click() {
    TrapErrors(
        [this] {
            const int row = owner_.SelectedRow();
            // With no selection (−1) or at the first row, nothing moves, and UpdateForm then
            // reloads the current row or returns.
            if (row > 0) {
                owner_.SelectRow(row - 1);
                owner_.ShowParams();
            }
            UpdateForm();
        },
        kManagerError);
}

// Closing stores nothing, because each release has already saved its values.
void frmOtoEdit::cmdCancel_Click() { reject(); }

// The label sits 60 twips right of and below the pointer.
void frmOtoEdit::ShowMarkerLabel(double x, double y, const QString& text) {
    Twips::SetTop(*Label5, y + 60);
    Twips::SetLeft(*Label5, x + 60);
    Label5->setText(text);
    Label5->adjustSize();
    Label5->show();
    Label5->raise();
}

void frmOtoEdit::MoveMarkerLabel(double x, double y) {
    Twips::SetTop(*Label5, y + 60);
    Twips::SetLeft(*Label5, x + 60);
}

void frmOtoEdit::HideMarkerLabel() { Label5->hide(); }

void frmOtoEdit::PlaceMarker(int index, double pointerX, double pointerY) {
    if (index == OtoView::Blank) {
        // Its right edge at the pointer, so it never covers the sample's end it names.
        Twips::SetLeft(*Label5, pointerX - Twips::Width(*Label5));
        Twips::SetTop(*Label5, pointerY + 60);
    } else {
        MoveMarkerLabel(pointerX, pointerY);
    }
}

void frmOtoEdit::Label1_MouseDown(int Index, Qt::MouseButton Button, double X, double Y) {
    TrapErrors(
        [&] {
            // Only the left button starts a drag. Other presses leave Dragging unset, so moves and
            // releases are ignored.
            if (Button != Qt::LeftButton) return;
            QLabel& handle = *Label1[Index];
            Dragging = true;
            // Left + 60 is the value's x under the placement rule in DrawOtoView, so the guide
            // starts exactly at the value.
            const double x = Twips::Left(handle) + 60;
            Line1->SetPoints(x, 0, x, Twips::ScaleHeight(*this));
            Line1->show();
            Line1->raise();
            const double px = Twips::Left(handle) + X, py = Twips::Top(handle) + Y;
            if (Index == OtoView::Blank) {
                // For the blank handle, the label is placed to the left of the pointer before its
                // text is set.
                PlaceMarker(Index, px, py);
                Label5->setText(handle.property("Tag").toString());
                Label5->adjustSize();
                Label5->show();
                Label5->raise();
            } else {
                ShowMarkerLabel(px, py, handle.property("Tag").toString());
            }
            // The pointer's offset inside the handle is kept, so the point grabbed stays under the
            // pointer while moving.
            grabX_ = X;
        },
        kManagerError);
}

void frmOtoEdit::Label1_MouseMove(int Index, double X, double Y) {
    TrapErrors(
        [&] {
            if (!Dragging) return;
            QLabel& handle = *Label1[Index];
            // The pointer position is taken relative to the handle's left before the move. The
            // handle moves only horizontally: grabbing at X = 60 and moving to X = 90 shifts it 30
            // twips right.
            const double px = Twips::Left(handle) + X, py = Twips::Top(handle) + Y;
            Twips::SetLeft(handle, Twips::Left(handle) + X - grabX_);
            const double x = Twips::Left(handle) + 60;
            Line1->SetX1(x);
            Line1->SetX2(x);
            PlaceMarker(Index, px, py);
        },
        kManagerError);
}

void frmOtoEdit::Label1_MouseUp(int Index) {
    TrapErrors(
        [&] {
            if (!Dragging) return;
            // The view receives the handle's final left edge. The redraw then places every handle
            // back from the view's values, so any adjustment the view makes to the value becomes
            // visible.
            View.Release(Index, Twips::Left(*Label1[Index]));
            DrawOtoView();
            Line1->hide();
            HideMarkerLabel();
            // Changed must be set before SaveValues, which returns at once otherwise. Releasing
            // any button ends a drag begun with the left one.
            Changed = true;
            SaveValues();
            Dragging = false;
        },
        kManagerError);
}

void frmOtoEdit::Label2_DblClick() {
    TrapErrors(
        [this] {
            const int row = owner_.SelectedRow();
            if (row < 0) return;
            const QString sample = otoFolder_ + u'\\' + owner_.Model.List.Row(row).name();
            const QString temp = modFileMap::TempFolder() + QStringLiteral("\\temp.wav");
            SamplePlayer& player = SamplePlayer::Current();
            if (Fs::Exists(temp)) {
                player.Close(Module1::GetShortPath(temp));
                // A preview the resampler fails to make must not play the one before it.
                Fs::Remove(temp);
            }
            // Example: 1000 − 100 − 200 gives 700. A result of zero or less means no preview is
            // made or played.
            const double length = View.L - View.Values[OtoView::Offset] - View.Values[OtoView::Blank];
            if (length <= 0) return;
            // The tool is run in the temporary folder and waited for. The offset and length are
            // converted with OtoView::Ms and truncated to whole numbers.
            Module1::ShellAndWait({GlobalSettings::App().Tool2Path, sample, temp, QStringLiteral("100"),
                                   QStringLiteral("100"), QStringLiteral("N"),
                                   QString::number(qint64(OtoView::Ms(View.Values[OtoView::Offset]))),
                                   QString::number(qint64(OtoView::Ms(length)))},
                                  modFileMap::TempFolder());
            // Focus is brought back to this window after the external tool has run.
            activateWindow();
            // Nothing plays when the tool did not produce the file.
            if (!Fs::IsFile(temp)) return;
            QCoreApplication::processEvents();
            player.PlayFile(Module1::GetShortPath(temp));
        },
        kManagerError);
}

bool frmOtoEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label2 && event->type() == QEvent::MouseButtonDblClick) {
        Label2_DblClick();
        return true;
    }
    // The unchecked cast is read only inside the three mouse cases, because X and Y are lambdas
    // evaluated there. Pixel positions are truncated to whole pixels, then converted to twips.
    for (int i = 0; i < int(Label1.size()); ++i) {
        if (watched != Label1[i]) continue;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const auto X = [&] { return Twips::FromPixels(int(mouse->position().x())); };
        const auto Y = [&] { return Twips::FromPixels(int(mouse->position().y())); };
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                Label1_MouseDown(i, mouse->button(), X(), Y());
                return true;
            case QEvent::MouseMove:
                Label1_MouseMove(i, X(), Y());
                return true;
            case QEvent::MouseButtonRelease:
                Label1_MouseUp(i);
                return true;
            // Any other event on a handle, such as painting, is passed on unhandled.
            default:
                return false;
        }
    }
    return QDialog::eventFilter(watched, event);
}
