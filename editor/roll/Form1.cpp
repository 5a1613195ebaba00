// The main window: the song it owns, its menus and controls, start-up, layout and shut-down.
#include "Form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "AppPaths.h"
#include "Conventions.h"
#include "ErrorTrap.h"
#include "FormIconPicture.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "LineControl.h"
#include "ModalDialogs.h"
#include "Module1.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PictureBox.h"
#include "Process.h"
#include "ProjectPaths.h"
#include "Prompts.h"
#include "RenderCache.h"
#include "RenderRun.h"
#include "RuntimeError.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "StatusBar.h"
#include "Twips.h"
#include "UnattendedPrompts.h"
#include "VoiceBanks.h"
#include "WindowServices.h"
#include "WorkFolder.h"
#include "frmOptions.h"
#include "modFileMap.h"
#include "modMIDI.h"
#include "modResource.h"

namespace {

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

const QString kUnexpectedError = Text(u"予期せぬエラー");
const QString kNewProject = Text(u"新規プロジェクト");
const QString kRecoveryQuestion = Text(u"以前に異常終了したプロジェクトが見つかりました。回復しますか？");
const QString kNoVoice = Text(u"原音がありません");
const QString kDefaultBank = Text(u"デフォルト");

// How long a program the editor runs gets to end on request at an unattended shut-down.
constexpr int kChildGraceMs = 1000;

// The designed sizes the layout starts from, in twips.
constexpr double kDesignWidth = 14100;
constexpr double kDesignHeight = 7725;
constexpr double kRollTop = 780;
constexpr double kBarSize = 255;  // scroll bar thickness, the small buttons beside them, the status bar
constexpr double kHScrollLeft = 600;

struct ListEntry {
    const char16_t* text;
    int ticks;
};

constexpr ListEntry kLengthList[] = {
    {u"L2  ２分音符", 3840}, {u"L3  ３連２分", 2560}, {u"L4  ４分音符", 1920}, {u"L6  ３連４分", 1280},
    {u"L8  ８分音符", 960},  {u"L12 ３連８分", 640},  {u"L16 16分音符", 480},  {u"L24 ３連16分", 320},
    {u"L32 32分音符", 240},  {u"L48 ３連32分", 160},  {u"L64 64分音符", 120},
};

constexpr ListEntry kQuantizeList[] = {
    {u"L64 64分音符", 120}, {u"L48 3連32分", 160}, {u"L32 32分音符", 240}, {u"L24 3連16分", 320},
    {u"L16 16分音符", 480}, {u"L12 3連8分", 640},  {u"L8  8分音符", 960},  {u"L6  3連4分", 1280},
    {u"L4  4分音符", 1920}, {u"（なし)", 4},
};

// The window's own icon, a note on the roll's colours, used until a FormIcon replaces it.
QIcon BuiltInIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(255, 192, 0));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.setPen(QPen(Qt::black, 3));
    p.drawEllipse(QRectF(6, 19, 11, 8));
    p.drawLine(QPointF(16, 23), QPointF(16, 5));
    p.drawLine(QPointF(16, 5), QPointF(25, 10));
    return QIcon(pixmap);
}

// The frame the window manager puts around the client area: known once the window is shown, before that
// the style's title bar and borders stand in for it.
QMargins FrameAllowance(const QWidget& window) {
    if (window.isVisible()) {
        const QRect frame = window.frameGeometry(), client = window.geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    }
    const QStyle& style = *window.style();
    const int border = style.pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    return QMargins(border, style.pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
}

// A stored position and size fitted to the screen that holds its centre (else the primary screen): no
// larger than the screen's free area and wholly on it, frame and title bar included, so a window is
// never out of reach or so large that drawing it takes the machine. The values may be any 32-bit
// numbers; the position is the frame's, the size the client area's, as they are stored.
QRect FitOnScreen(const WindowPlacement& w, const QMargins& frame) {
    const auto centre = [](qint64 start, qint64 length) {
        return int(std::clamp<qint64>(start + length / 2, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
    };
    QScreen* screen = QGuiApplication::screenAt(QPoint(centre(w.Left, w.Width), centre(w.Top, w.Height)));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return QRect(w.Left, w.Top, w.Width, w.Height);
    const QRect free = screen->availableGeometry();
    const int frameWidth = frame.left() + frame.right(), frameHeight = frame.top() + frame.bottom();
    const int width = std::max(1, std::min(w.Width, free.width() - frameWidth));
    const int height = std::max(1, std::min(w.Height, free.height() - frameHeight));
    return QRect(
        std::clamp(w.Left, free.left(), std::max(free.left(), free.right() + 1 - width - frameWidth)),
        std::clamp(w.Top, free.top(), std::max(free.top(), free.bottom() + 1 - height - frameHeight)), width,
        height);
}

}  // namespace

Form1::Form1(const QString& commandLine, QWidget* parent)
    : QMainWindow(parent), CommandLine(commandLine), Song(*this, &services_) {
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(BuiltInIcon());
    setAcceptDrops(true);
    // Trapped errors are shown in the window's message boxes.
    ErrorTrap::SetMessageSink([](const QString& text, const QString& title) {
        Prompts::Current().MsgBox(text, MsgBoxStyle::OkOnly, title);
    });
    WindowServices::Install(this);
    BuildMenus(*this);
    BuildControls();
    ConnectHandlers();
    resize(Twips::ToPixels(kDesignWidth), Twips::ToPixels(kDesignHeight));
    UpdateTitle();
}

// The MIDI input's handler and the device listers point into this window.
Form1::~Form1() {
    SkipErrors([] { modMIDI::CloseMidiIn(); });
    SkipErrors([] { modMIDI::CloseMidiOut(); });
    frmOptions::SetDeviceListers({}, {});
    // The controls' hooks read this window's members: they end while those still live (a focused roll
    // sends its focus-out as it goes).
    delete takeCentralWidget();
}

// ---- Controls ----

void Form1::BuildControls() {
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(Client);
    Client->installEventFilter(this);

    const auto place = [](QWidget* w, const char* name, double left, double top, double width,
                          double height) {
        w->setObjectName(QString::fromLatin1(name));
        Twips::Move(*w, left, top, width, height);
    };
    const auto button = [&](const char* name, const char16_t* caption, const char16_t* tip, double left,
                            double top, double width, double height = 330) {
        auto* b = new QPushButton(Text(caption), Client);
        b->setToolTip(Text(tip));
        b->setFocusPolicy(Qt::NoFocus);
        place(b, name, left, top, width, height);
        return b;
    };
    const auto check = [&](const char* name, const char16_t* caption, const char16_t* tip, double left,
                           double top, double width, double height) {
        auto* c = new QCheckBox(Text(caption), Client);
        c->setToolTip(Text(tip));
        c->setFocusPolicy(Qt::NoFocus);
        place(c, name, left, top, width, height);
        return c;
    };
    const auto list = [&](const char* name, const ListEntry* entries, size_t count, double left,
                          double width) {
        auto* c = new QComboBox(Client);
        for (size_t i = 0; i < count; ++i) c->addItem(Text(entries[i].text), entries[i].ticks);
        c->setFocusPolicy(Qt::NoFocus);
        place(c, name, left, 420, width, 330);
        return c;
    };

    // First toolbar row.
    lblVoice = new QLabel(Client);
    lblVoice->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(lblVoice, "lblVoice", 30, 45, 1935, 330);
    btnPlay = button("btnPlay", u"▶", u"選択部分を再生", 2040, 45, 375);
    btnPause = button("btnPause", u"❚❚", u"一時停止", 2415, 45, 375);
    btnStop = button("btnStop", u"■", u"停止", 2790, 45, 375);
    cmdZoomIn = button("cmdZoomIn", u"＋", u"拡大", 3285, 45, 375);
    cmdZoomOut = button("cmdZoomOut", u"－", u"縮小", 3660, 45, 375);
    cmdGoTop = button("cmdGoTop", u"|◀", u"先頭へ移動", 4155, 45, 375);
    cmdNoteTop = button("cmdNoteTop", u"◀♪", u"先頭の音符へ移動", 4530, 45, 375);
    cmdNoteLast = button("cmdNoteLast", u"♪▶", u"最後の音符へ移動", 4905, 45, 375);
    cmdGoEnd = button("cmdGoEnd", u"▶|", u"最後へ移動", 5280, 45, 375);
    for (const auto& [caption, tip] :
         {std::pair{u"選択", u"選択モード"}, std::pair{u"鉛筆", u"鉛筆モード"}}) {
        auto* o = new QRadioButton(Text(caption), Client);
        o->setToolTip(Text(tip));
        o->setFocusPolicy(Qt::NoFocus);
        place(o, "optMode", 5775 + 765 * double(optMode.size()), 45, 765, 330);
        optMode.push_back(o);
    }
    optMode[0]->setChecked(true);
    chkAutoPitchMode2 =
        check("chkAutoPitchMode2", u"Mode2", u"自動ピッチモードを切り替えます", 7425, 45, 900, 330);
    chkTraceMode = check("chkTraceMode", u"Trace", u"トレースモード", 8325, 45, 840, 330);
    chkTraceMode->setVisible(false);
    cmdRender = button("cmdRender", u"Render", u"ピッチ曲線をレンダリングします", 9165, 45, 840);
    cmdRender->setVisible(false);
    cmdResetEnvelop =
        button("cmdResetEnvelop", u"r", u"選択範囲のエンベロープをリセットします", 10110, 45, 330);
    cmdAcceptAutoCorrect = button("cmdAcceptAutoCorrect", u"p", u"パラメータ自動調整を適用", 10440, 45, 330);
    cmdCorrectCrossFade = button("cmdCorrectCrossFade", u"c", u"クロスフェード最適化", 10770, 45, 330);
    cmdCrossFadeEnv = button("cmdCrossFadeEnv", u"m", u"クロスフェード用Env", 11100, 45, 330);

    // Second toolbar row: tempo, lengths, the lyric line.
    txtTempo = new QLineEdit(Client);
    txtTempo->setReadOnly(true);
    txtTempo->setAlignment(Qt::AlignRight);
    txtTempo->setToolTip(Text(u"テンポ"));
    txtTempo->setStyleSheet(QStringLiteral("QLineEdit { color: #0000ff; background: #ffffc0; }"));
    QFont tempoFont(Text(u"ＭＳ ゴシック"));
    tempoFont.setPointSizeF(9.75);
    txtTempo->setFont(tempoFont);
    // Limits what a user could put in; the tempo shown by code ("120.00") is never cut.
    txtTempo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,5}")), txtTempo));
    place(txtTempo, "txtTempo", 30, 420, 900, 330);
    Combo1 = list("Combo1", kLengthList, std::size(kLengthList), 1005, 1650);
    cmbQuntize = list("cmbQuntize", kQuantizeList, std::size(kQuantizeList), 2730, 1650);
    Text2 = new QLineEdit(Client);
    Text2->setToolTip(Text(u"歌詞入力欄"));
    place(Text2, "Text2", 4455, 420, 4800, 330);
    cmdLyricIns = button("cmdLyricIns", u"挿入", u"歌詞で挿入", 9330, 420, 600);
    cmdLyricRepl = button("cmdLyricRepl", u"置換", u"歌詞を置換", 9930, 420, 600);
    cmdInsR = button("cmdInsR", u"R", u"Rを挿入", 10605, 420, 375);

    // The piano roll and what moves over it.
    Picture2 = new PictureBox(Client);
    Picture2->setFocusPolicy(Qt::StrongFocus);
    Picture2->setAcceptDrops(true);
    place(Picture2, "Picture2", 0, kRollTop, 13845, 6060);
    Shape1 = new Shape(Picture2);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->SetBorderColor(0x808080);
    Shape1->SetBorderWidth(2);
    Shape1->hide();
    shpHandle = new Shape(Picture2);
    shpHandle->setObjectName(QStringLiteral("shpHandle"));
    shpHandle->SetBorderColor(0x0000FF);
    Twips::Move(*shpHandle, 0, 0, 75, 75);
    shpHandle->hide();
    lbNumber = new QLabel(Picture2);
    lbNumber->setObjectName(QStringLiteral("lbNumber"));
    lbNumber->hide();
    Line1 = new LineControl(Picture2);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->SetBorderColor(0x0000FF);
    Line1->hide();
    Line2 = new LineControl(Picture2);
    Line2->setObjectName(QStringLiteral("Line2"));
    Line2->SetBorderColor(0x0000FF);
    Line2->hide();
    Text1 = new QLineEdit(Picture2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(QFont(Text(u"ＭＳ ゴシック"), 9));
    Text1->hide();

    // Scroll bars and the buttons beside them; Form_Resize places them.
    HScroll1 = new ScrollBar(Qt::Horizontal, Client);
    place(HScroll1, "HScroll1", kHScrollLeft, 6840, 13245, kBarSize);
    HScroll1->SetMax(32);
    HScroll1->SetLargeChange(4);
    VScroll1 = new ScrollBar(Qt::Vertical, Client);
    place(VScroll1, "VScroll1", 13845, kRollTop, kBarSize, 5550);
    VScroll1->SetMin(-1);
    VScroll1->SetMax(55);
    VScroll1->SetLargeChange(12);
    chkView = check("chkView", u"P", u"パラメータを表示", 30, 6840, kBarSize, kBarSize);
    chkCurve = check("chkCurve", u"～", u"曲線を表示", 315, 6840, kBarSize, kBarSize);
    // Too small for a box and a caption: these two show as buttons that stay pressed while on.
    for (QCheckBox* c : {chkView, chkCurve}) {
        c->setStyleSheet(
            QStringLiteral("QCheckBox { border: 1px solid gray; padding-left: 1px; spacing: 0; }"
                           "QCheckBox::indicator { width: 0; height: 0; }"
                           "QCheckBox:checked { background: #b0b0b0; }"));
    }
    cmdHeightSmall = button("cmdHeightSmall", u"-", u"縦幅を縮小", 13845, 6330, kBarSize, kBarSize);
    cmdHeightLarge = button("cmdHeightLarge", u"+", u"縦幅を拡大", 13845, 6585, kBarSize, kBarSize);

    StatusBar1 = new StatusBar({1440, 1440, 0, 480}, Client);
    place(StatusBar1, "StatusBar1", 0, 7095, 14100, kBarSize);
    StatusBar1->SetPanelToolTip(4, Text(u"音階の移動モードを切り替えます"));

    lstSort = new QListWidget(Client);
    lstSort->setObjectName(QStringLiteral("lstSort"));
    lstSort->setSortingEnabled(true);
    lstSort->hide();
    tmrMidiNote = new QTimer(this);
    tmrMidiNote->setObjectName(QStringLiteral("tmrMidiNote"));
    BuildMidiControls();
    FitToolbarRow();
}

void Form1::FitToolbarRow() {
    // The design's widths hold its captions in the old system font; a check box whose caption needs more
    // in this system's font grows, and pushes the controls after it to the right.
    QList<QWidget*> row;
    for (QWidget* w : Client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->y() == Twips::ToPixels(45)) row.append(w);
    }
    std::sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    int right = 0;
    for (QWidget* w : row) {
        if (qobject_cast<QCheckBox*>(w)) w->resize(std::max(w->width(), w->sizeHint().width()), w->height());
        if (w->x() < right) w->move(right, w->y());
        right = w->x() + w->width();
    }
}

void Form1::ConnectHandlers() {
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    connect(HScroll1, &ScrollBar::Change, this, [this] { HScroll1_Change(); });
    connect(HScroll1, &ScrollBar::Scroll, this, [this] { HScroll1_Scroll(); });
    connect(VScroll1, &ScrollBar::Change, this, [this] { VScroll1_Change(); });
    connect(VScroll1, &ScrollBar::Scroll, this, [this] { VScroll1_Scroll(); });
    connect(mnQuit, &QAction::triggered, this, [this] { mnQuit_Click(); });
    ConnectFileHandlers();
    ConnectRenderHandlers();
    ConnectVoiceHandlers();
    ConnectPropHandlers();
    ConnectLyricHandlers();
    ConnectToolHandlers();
    ConnectEnvelopeHandlers();
    ConnectKeyHandlers();
    ConnectEditHandlers();
    ConnectDialogHandlers();
    ConnectRollHandlers();
    ConnectMouseHandlers();
    ConnectMidiHandlers();
}

void Form1::OnTriggered(QAction* action, void (Form1::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
}

// ---- Start-up ----

void Form1::Form_Load() {
    const qint32 n = modFileMap::IncrementInstanceCount();
    SkipErrors([&] { Song.TempFolder = modFileMap::MakeTempFolder(n); });
    bool settingsRead = false;
    SkipErrors([&] { settingsRead = GlobalSettings::LoadSettings(); });
    AppSettings& s = GlobalSettings::App();
    if (!settingsRead) {
        // A first run (or an unreadable file): caching on, and cleaned at shut-down.
        s.CacheEnable = true;
        s.CacheDeleteOnUnload = true;
    }
    SkipErrors([&] { ApplyWindowPlacement(); });
    ClickGuard = true;
    SkipErrors([&] { chkAutoPitchMode2->setChecked(s.Mode2); });
    ClickGuard = false;
    TrapErrors([this] { LoadSteps(); }, kUnexpectedError + CommandLine);
    // The roll takes the keys from the start: the first box in the tab order would take Ctrl+A and F5.
    Picture2->setFocus();
}

void Form1::LoadSteps() {
    AppSettings& s = GlobalSettings::App();
    Combo1->setCurrentIndex(2);
    Song.History.Clear();

    txtTempo->setText(QStringLiteral("120.0"));
    Song.Tempo = 120.0f;
    ShowTempo(Song.Tempo);

    cmbQuntize->setCurrentIndex(2);
    CurrentNote = -1;
    Song.Modified = false;
    StatusBar1->SetPanelText(4, s.MultiMove ? QStringLiteral("M") : QString());

    const QString bank = AppPaths::ProgramFolder() + QStringLiteral("/oto");
    if (s.OtoList.isEmpty() && !Fs::List(bank, QStringLiteral("*.wav")).isEmpty()) {
        s.OtoList = QStringList{kDefaultBank + u'\t' + bank};
    }
    VoiceBanks::ScanVoiceBanks();
    RefreshHistoryMenu();

    Zoom = 2.0f;
    RowHeight = 210;
    RulerHeight = float(RowHeight) * 2 - 45;
    BeatsPerMeasure = 4;
    mnMeasure4->setChecked(true);
    mnMeasure3->setChecked(false);

    ResetProject();
    Picture2->SetForeColor(s.COLOR_FORE);
    Picture2->SetBackColor(s.COLOR_BACK);
    RebuildPluginMenu();
    LoadFormIcon();

    const auto loadVoiceIndex = [this] {
        if (Song.VoiceDir.isEmpty()) return;
        OtoSettings::LoadOtoIni(Song.VoiceDir);
        OtoSettings::LoadPrefixMap(Song.VoiceDir);
    };
    if (CommandLine.isEmpty()) loadVoiceIndex();
    // A crashed song is never lost unasked: the question comes also when a file was named, and the
    // named file opens only on No.
    RecoveryUnanswered = !Song.TempFolder.isEmpty() && Fs::IsFile(Song.RecoveryFilePath());
    const bool recover =
        RecoveryUnanswered &&
        MsgBox(kRecoveryQuestion, MsgBoxStyle::YesNo | MsgBoxStyle::Information, {}) == MsgBoxAnswer::Yes;
    RecoveryUnanswered = false;
    if (recover) {
        if (!CommandLine.isEmpty()) loadVoiceIndex();  // as a start without a file
        OpenRecoveredSong();
    } else if (!CommandLine.isEmpty()) {
        QString path = ProjectPaths::WithoutEnclosingQuotes(CommandLine);
        // A name typed relative to the shell's folder: the project keeps the whole path, so its cache
        // and output do not move with the folder a render batch runs in.
        if (!ProjectPaths::IsAbsolute(path)) path = QDir::currentPath() + u'/' + path;
        if (!Fs::IsFile(path)) {
            throw RuntimeError(ErrFileNotFound, Text(u"ファイルが見つかりません: ") + path);
        }
        OpenProject(path);
    }
    modResource::LoadMenuTexts(this);
}

// An icon file that is no picture keeps the built-in icon without a word: start-up must still reach
// the recovery question and the named file, and a box before them would only be in the way.
void Form1::LoadFormIcon() {
    const QImage image = FormIconPicture::Read();
    if (!image.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

// The recovery file lives in the work folder, which shut-down deletes and every edit rewrites: the
// song it holds must not keep it as its path. It comes back as an unsaved song without a path, so
// saving asks for a name and closing asks whether to save.
void Form1::OpenRecoveredSong() {
    OpenProject(Song.RecoveryFilePath());
    // A relative output name was read as lying beside the recovery file; it keeps its own name.
    Song.OutFile = ProjectPaths::StoreInProjectFolder(Song.OutFile, Song.RecoveryFilePath());
    Song.ProjectPath.clear();
    Song.CacheDir.clear();
    Song.SetModified(true);
    Song.History.ForgetSaved();
}

void Form1::ApplyWindowPlacement() {
    const auto& w = GlobalSettings::App().MainWindow;
    // As when it is written: a size of 320 x 240 or less (0, negative) is no stored size at all.
    if (!w || w->Width <= 320 || w->Height <= 240) return;
    const QRect fitted = FitOnScreen(*w, FrameAllowance(*this));
    move(fitted.topLeft());
    resize(fitted.size());
}

void Form1::StoreWindowPlacement() {
    auto& w = GlobalSettings::App().MainWindow;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        w.reset();
        return;
    }
    w = WindowPlacement{x(), y(), width(), height()};
}

// ---- Project reset and voice ----

void Form1::ResetProject() {
    OtoSettings::ResetVoiceIndex();
    NoteRect.assign(1, NoteRectRecord{});
    Mode2Points.assign(1, HandleBox{});
    VibratoHandles.assign(1, HandleBox{});
    Song.ClearSong();

    VScroll1->SetMax(55);
    VScroll1->SetValue(VScroll1->Max() >= 23 ? 23 : VScroll1->Max() / 2);

    Song.VoiceDir = DefaultVoiceFolder();
    if (Song.VoiceDir.isEmpty()) lblVoice->setText(kNoVoice);

    const AppSettings& s = GlobalSettings::App();
    Song.Tool1 = s.Tool1Path;
    Song.Tool2 = s.Tool2Path;
    Song.ProjectName = kNewProject;
    Song.ProjectPath.clear();
    Song.CacheDir.clear();
    Song.Flags.clear();
    UpdateTitle();
    Song.ClearHistory();

    txtTempo->setText(QStringLiteral("120.0"));
    Song.Tempo = 120.0f;
    ShowTempo(120.0f);
}

QString Form1::DefaultVoiceFolder() {
    const QStringList& voices = VoiceBanks::VoiceList();
    if (voices.isEmpty()) return {};
    const QString& setting = GlobalSettings::App().DefaultVoice;
    const QString wanted = setting.isEmpty() ? kDefaultBank : setting;
    QString folder;
    bool found = false;
    for (const QString& entry : voices) {
        const QStringList f = entry.split(u'\t');
        if (f.value(0) == wanted) {
            folder = f.value(1);
            lblVoice->setText(f.value(0));
            found = true;
        }
    }
    if (!found) {
        const QStringList f = voices.first().split(u'\t');
        folder = f.value(1);
        lblVoice->setText(f.value(0));
    }
    return folder;
}

// ---- View ----

void Form1::ShowTempo(float t) {
    if (t != 0) {
        txtTempo->setText(Conventions::Format(t, QStringLiteral("0.00")));
    } else {
        t = Song.Tempo;
    }
    StatusBar1->SetPanelText(
        1, Conventions::Format(60.0 / t, QStringLiteral("0.000000")) + QStringLiteral(" sec"));
}

void Form1::RedrawAll() {
    DrawRollBackground();
    DrawNotes();
}

// ---- Layout ----

void Form1::Form_Resize() {
    const double cw = Twips::ScaleWidth(*Client);
    const double ch = Twips::ScaleHeight(*Client);
    // The status bar is docked to the bottom edge.
    SkipErrors([&] {
        Twips::Move(*StatusBar1, 0, ch - Twips::Height(*StatusBar1), cw, Twips::Height(*StatusBar1));
    });

    SkipErrors([&] { Twips::SetWidth(*Picture2, cw - Twips::Width(*VScroll1)); });
    SkipErrors([&] {
        Twips::SetHeight(*Picture2,
                         ch - Twips::Height(*HScroll1) - Twips::Height(*StatusBar1) - Twips::Top(*Picture2));
    });
    const double b = Twips::Top(*Picture2) + Twips::Height(*Picture2);
    for (QWidget* w :
         {static_cast<QWidget*>(HScroll1), static_cast<QWidget*>(chkView), static_cast<QWidget*>(chkCurve)}) {
        SkipErrors([&] { Twips::SetTop(*w, b); });
    }
    SkipErrors([&] { Twips::SetWidth(*HScroll1, Twips::Width(*Picture2) - Twips::Left(*HScroll1)); });
    const double r = Twips::Left(*Picture2) + Twips::Width(*Picture2);
    for (QWidget* w : {static_cast<QWidget*>(VScroll1), static_cast<QWidget*>(cmdHeightSmall),
                       static_cast<QWidget*>(cmdHeightLarge)}) {
        SkipErrors([&] { Twips::SetLeft(*w, r); });
    }
    SkipErrors([&] {
        Twips::SetHeight(*VScroll1, Twips::Height(*Picture2) - Twips::Height(*cmdHeightLarge) -
                                        Twips::Height(*cmdHeightSmall));
    });
    SkipErrors([&] { Twips::SetTop(*cmdHeightSmall, Twips::Top(*VScroll1) + Twips::Height(*VScroll1)); });
    SkipErrors([&] {
        Twips::SetTop(*cmdHeightLarge, Twips::Top(*cmdHeightSmall) + Twips::Height(*cmdHeightSmall));
    });
    SkipErrors([&] { Twips::SetTop(*VScroll1, Twips::Top(*Picture2)); });
    SkipErrors([&] { RedrawAll(); });
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Client && event->type() == QEvent::Resize) Form_Resize();
    if (watched == Picture2 && RollMouseEvent(event)) return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---- Shut-down ----

void Form1::Form_Unload(qint16& Cancel) {
    UnloadCancelled = false;
    if (!Unattended && !SaveQuestion()) {
        Cancel = 1;
        UnloadCancelled = true;
        return;
    }
    TrapErrors([this] {
        StoreWindowPlacement();
        GlobalSettings::SaveSettings();
    });
    const bool keepRecovery = KeepsRecoveryFile();
    CleanWorkFolder(keepRecovery);
    if (!Song.CacheDir.isEmpty()) IgnoreErrors([this] { RenderCache::CleanProjectCache(Song.CacheDir); });
    // The work folder goes whole, with what a plug-in left in it. It goes before the counter is
    // released: an instance starting in between would take the same folder number and lose its folder.
    // A kept recovery file keeps it: the next instance with its number finds the file there.
    SkipErrors([&] {
        if (!Song.TempFolder.isEmpty() && !keepRecovery) WorkFolder::RemoveWhole(Fs::Native(Song.TempFolder));
    });
    IgnoreErrors([] { modFileMap::CloseInstanceCounter(); });
    IgnoreErrors([] { modMIDI::CloseMidiIn(); });
    IgnoreErrors([] { modMIDI::CloseMidiOut(); });
    ShutDown = true;
}

bool Form1::KeepsRecoveryFile() const {
    return Unattended && !Song.TempFolder.isEmpty() && (Song.Modified || RecoveryUnanswered);
}

bool Form1::ShutDownWithoutQuestions() {
    if (ShutDown || Unattended) return false;
    Unattended = true;
    UnattendedPrompts unattended;
    const ScopedPrompts answering(unattended);
    const ModalDialogs::ScopedHook rejecting(UnattendedPrompts::RejectDialog);
    // A render or a plug-in still running may be writing into the work folder; the editor that waited
    // for it is going.
    SkipErrors([] { Process::EndChildren(kChildGraceMs); });
    // Renders that waited for them never return to their waits: what they made so far goes now.
    SkipErrors([] { RenderRun::DropUnfinished(); });
    // A change that records no undo step (the project settings, for one) leaves the file behind the song.
    if (Song.Modified) TrapErrors([this] { Song.WriteRecoveryFile(); });
    qint16 cancel = 0;
    Form_Unload(cancel);
    return true;
}

void Form1::CleanWorkFolder(bool keepRecovery) {
    const QString t = Song.TempFolder;
    // Without a work folder the names below would point at the file system's root.
    if (t.isEmpty()) return;
    for (const char* name : {"temp.bat", "temp_helper.bat", "regen.bat", "temp$$$.vos"}) {
        if (keepRecovery && QLatin1String(name) == QLatin1String("temp$$$.vos")) continue;
        IgnoreErrors([&] {
            const QString path = t + u'/' + QString::fromLatin1(name);
            if (Fs::Exists(path)) Fs::Remove(path);
        });
    }
    IgnoreErrors([&] {
        const QString wav = t + QStringLiteral("/temp.wav");
        if (!Fs::Exists(wav)) return;
        Module1::MciClose(Module1::GetShortPath(wav));
        Fs::Remove(wav);
    });
    IgnoreErrors([&] {
        const QString cache = t + QStringLiteral("/temp.cache");
        for (const QString& f : Fs::List(cache, QStringLiteral("*.wav"))) Fs::Remove(cache + u'/' + f);
        if (Fs::IsDir(cache)) Fs::RemoveDir(cache);
    });
}

void Form1::closeEvent(QCloseEvent* event) {
    if (ShutDown) {
        event->accept();
        return;
    }
    qint16 cancel = 0;
    Form_Unload(cancel);
    if (cancel) {
        event->ignore();
    } else {
        event->accept();
    }
}

// ---- Handlers ----

void Form1::Combo1_Click() { Song.DefaultLength = Combo1->currentData().toInt(); }

void Form1::HScroll1_Change() {
    IgnoreErrors([this] { RedrawAll(); });
}

void Form1::HScroll1_Scroll() {
    IgnoreErrors([this] { RedrawAll(); });
    QCoreApplication::processEvents();
}

void Form1::VScroll1_Change() {
    TrapErrors([this] {
        Picture2->Cls();
        RedrawAll();
    });
}

void Form1::VScroll1_Scroll() {
    TrapErrors([this] { RedrawAll(); });
}

void Form1::mnQuit_Click() {
    close();
    if (!UnloadCancelled) QCoreApplication::quit();
}

// ---- WindowHost ----

int Form1::MsgBox(const QString& prompt, int style, const QString& title) {
    return Prompts::Current().MsgBox(prompt, style, title);
}

void Form1::UpdateTitle() {
    const QString& transform = GlobalSettings::App().TransformTitle;
    const QString word = transform.isEmpty() ? Text(u"ＶＯＫＯ") : transform;
    QString title = Song.ProjectName;
    if (!Song.ProjectPath.isEmpty()) {
        title += QStringLiteral(" (") + Fs::FileName(Song.ProjectPath) + u')';
    }
    title += QStringLiteral(" - ") + word;
    if (Song.Modified) title += QStringLiteral(" (*)");
    setWindowTitle(title);
}

void Form1::SetEditMenu(EditMenuItem item, const std::optional<QString>& caption, bool enabled) {
    QAction* action = item == EditMenuItem::Undo ? mnUndo : mnRedo;
    if (caption) action->setText(*caption);
    action->setEnabled(enabled);
}

QString Form1::LyricLine() const { return Text2->text(); }

void Form1::SetLyricLine(const QString& text) { Text2->setText(text); }

void Form1::SetTempoText(const QString& text) { txtTempo->setText(text); }

void Form1::ResizeNoteRects(int count) { NoteRect.resize(size_t(std::max(count, 0))); }

void Form1::SetVoiceFileFlag(int index, qint16 flag) {
    if (index < 0) return;
    if (size_t(index) >= NoteRect.size()) NoteRect.resize(size_t(index) + 1);
    NoteRect[size_t(index)].VoiceMissing = flag;
}

bool Form1::Mode2Checked() const { return chkAutoPitchMode2->isChecked(); }

// ---- RenderControls ----

void Form1::SetRenderCommandsEnabled(bool enabled) {
    mnGenerate->setEnabled(enabled);
    btnPlay->setEnabled(enabled);
    mnPlayTemp->setEnabled(enabled);
}

void Form1::SetWindowEnabled(bool enabled) {
    setEnabled(enabled);
    if (enabled) activateWindow();
}
