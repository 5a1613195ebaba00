// The prefix map editor: a bank's prefix.map as a three-column list, set, cleared and written back.
#include "frmPrefixmap.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "ErrorTrap.h"
#include "Fs.h"
#include "ModalDialogs.h"
#include "Prompts.h"
#include "RuntimeError.h"
#include "Twips.h"
#include "modResource.h"

namespace {

// Wraps a UTF-16 literal so the Japanese captions can be written directly in the source.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

const QString kUnexpectedError = Text(u"予期せぬエラー");

// Names the widget and places it in twips. The same pointer is returned so creation and assignment
// fit on one line.
template <class T>
T* Place(T* widget, const char* name, double left, double top, double width, double height) {
    widget->setObjectName(QString::fromLatin1(name));
    Twips::Move(*widget, left, top, width, height);
    return widget;
}

// The error's description with the file it concerns.
void ReportFileError(const QString& path) {
    // Shows the current error description, a line break and the path, titled "予期せぬエラー".
    Prompts::Current().MsgBox(ErrorTrap::CurrentDescription() + QStringLiteral("\n") + path,
                              MsgBoxStyle::OkOnly, kUnexpectedError);
}

}  // namespace

frmPrefixmap::frmPrefixmap(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmPrefixmap"));
    setWindowTitle(Text(u"PrefixMapエディタ"));
    setFixedSize(Twips::ToPixels(4785), Twips::ToPixels(3660));
    // Extended selection lets Set, Clear and the text boxes act on several rows at once.
    ListView1 = Place(new QTreeWidget(this), "ListView1", 60, 60, 2475, 3495);
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({Text(u"キー"), Text(u"前"), Text(u"後")});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int c = 0; c < 3; ++c) ListView1->setColumnWidth(c, Twips::ToPixels(780));
    cmdReload = Place(new QPushButton(Text(u"再読込"), this), "cmdReload", 2640, 180, 855, 315);
    // The boxes stand clear of the widest caption, "前（Prefix）".
    Place(new QLabel(Text(u"キー"), this), "Label1", 2640, 660, 840, 255);
    // The key box is read-only and painted in the button colour, so only prefix and suffix can be
    // typed.
    txtKey = Place(new QLineEdit(this), "txtKey", 3780, 600, 900, 270);
    txtKey->setReadOnly(true);
    txtKey->setStyleSheet(QStringLiteral("background: palette(button);"));
    Place(new QLabel(Text(u"前（Prefix）"), this), "Label2", 2580, 1020, 1200, 255);
    txtPrefix = Place(new QLineEdit(this), "txtPrefix", 3780, 960, 900, 270);
    Place(new QLabel(Text(u"後（Suffix）"), this), "Label3", 2580, 1380, 1200, 255);
    txtSuffix = Place(new QLineEdit(this), "txtSuffix", 3780, 1320, 900, 270);
    cmdSet = Place(new QPushButton(Text(u"セット"), this), "cmdSet", 2640, 1680, 1095, 315);
    cmdClear = Place(new QPushButton(Text(u"クリア"), this), "cmdClear", 2640, 2100, 1095, 315);
    cmdSelAll = Place(new QPushButton(Text(u"全部選択"), this), "cmdSelAll", 2640, 2520, 1095, 315);
    cmdOK = Place(new QPushButton(QStringLiteral("OK"), this), "cmdOK", 2580, 3180, 1035, 315);
    cmdCancel = Place(new QPushButton(Text(u"キャンセル"), this), "cmdCancel", 3720, 3180, 975, 315);
    // With autoDefault off, no button becomes the dialog's default, so Enter in a text box does
    // not press one.
    for (QPushButton* b : {cmdReload, cmdSet, cmdClear, cmdSelAll, cmdOK, cmdCancel})
        b->setAutoDefault(false);
    connect(cmdReload, &QPushButton::clicked, this, [this] { cmdReload_Click(); });
    connect(cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdSelAll, &QPushButton::clicked, this, [this] { cmdSelAll_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // itemClicked fires on mouse clicks only. Selecting rows with the keyboard does not refresh
    // the boxes.
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1_ItemClick(); });
    modResource::LoadOwnTexts(this);
}

bool frmPrefixmap::ShowDialog(QString& otoPath, QWidget* owner) {
    frmPrefixmap form(owner);
    form.otoPath = otoPath;
    form.Result = false;
    // Opening an unreadable map with the default rows would let "OK" replace the user's map.
    if (!form.Form_Load()) return false;
    ModalDialogs::Exec(form);
    return form.Result;
}

// When reading fails, the error is shown and the list is not refilled. On reload it keeps the rows
// it already had.
bool frmPrefixmap::ReadRows() {
    try {
        Map.Read(otoPath);
    } catch (...) {
        ReportFileError(PrefixMapModel::PathOf(otoPath));
        return false;
    }
    FillList();
    if (Map.NotCp932)
        Prompts::Current().MsgBox(KeptBytes::Warning({Fs::Native(PrefixMapModel::PathOf(otoPath))}),
                                  MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation, {});
    return true;
}

// Row i of the list is Map.Rows[i]. SelectedRows, Set and Clear rely on this one-to-one order.
void frmPrefixmap::FillList() {
    ListView1->clear();
    QList<QTreeWidgetItem*> items;
    for (const PrefixMapModel::Row& r : Map.Rows)
        items.append(new QTreeWidgetItem(QStringList{r.key, r.prefix, r.suffix}));
    ListView1->addTopLevelItems(items);
}

bool frmPrefixmap::Form_Load() { return ReadRows(); }

// The result is ignored: a failed reload reports its error and leaves the dialog open.
void frmPrefixmap::cmdReload_Click() { ReadRows(); }

// Indices come from a top-to-bottom scan, so they are ascending and each appears at most once.
QList<int> frmPrefixmap::SelectedRows() const {
    QList<int> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->isSelected()) rows.append(i);
    return rows;
}

// With several rows selected, Map.ShownFor decides what the three boxes show.
void frmPrefixmap::ListView1_ItemClick() {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return;
    const PrefixMapModel::Shown shown = Map.ShownFor(rows);
    txtKey->setText(shown.key);
    txtPrefix->setText(shown.prefix);
    txtSuffix->setText(shown.suffix);
}

void frmPrefixmap::cmdSet_Click() {
    // The map is changed first. The list then copies prefix and suffix back from the map rather
    // than from the boxes, so it shows what was stored. The key column is never touched.
    Map.Set(SelectedRows(), txtPrefix->text(), txtSuffix->text());
    for (int i : SelectedRows()) {
        ListView1->topLevelItem(i)->setText(1, Map.Rows[i].prefix);
        ListView1->topLevelItem(i)->setText(2, Map.Rows[i].suffix);
    }
}

void frmPrefixmap::cmdClear_Click() {
    Map.Clear(SelectedRows());
    for (int i : SelectedRows()) {
        ListView1->topLevelItem(i)->setText(1, {});
        ListView1->topLevelItem(i)->setText(2, {});
    }
}

void frmPrefixmap::cmdSelAll_Click() { ListView1->selectAll(); }

void frmPrefixmap::cmdOK_Click() {
    try {
        Map.Write(otoPath);
    } catch (...) {
        // The file stays as it was, the dialog open and the result unset.
        ReportFileError(PrefixMapModel::PathOf(otoPath));
        return;
    }
    // Result is set only after a successful write, which is what ShowDialog returns.
    Result = true;
    hide();
    accept();
}

void frmPrefixmap::cmdCancel_Click() {
    // Nothing is written. Edits to Map are lost when the form is destroyed at the end of
    // ShowDialog.
    Result = false;
    hide();
    reject();
}
