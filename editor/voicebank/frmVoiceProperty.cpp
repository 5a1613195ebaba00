// The voice bank profile: name, picture, readme and statistics of a bank, and a sample to play.
#include "frmVoiceProperty.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

#include "ErrorTrap.h"
#include "Fs.h"
#include "ModalDialogs.h"
#include "ReadmeMarker.h"
#include "RuntimeError.h"
#include "SamplePlayer.h"
#include "SharedRandom.h"
#include "TextFile.h"
#include "Twips.h"
#include "VoiceBanks.h"
#include "modResource.h"

namespace {

// Wraps a UTF-16 literal so the Japanese captions can be written directly in the source.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

const QString kError = Text(u"エラー");
// Line breaks in the text boxes are written as CR LF.
const QString kCrLf = QStringLiteral("\r\n");

// Pops every override cursor, however many were pushed, so the pointer always returns to normal.
void NormalPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// The window's error convention: the pointer back to normal first, then the message titled "エラー".
void Trap(const std::function<void()>& body) {
    // The body's exception is rethrown after the cursor reset, so TrapErrors still receives it and
    // shows it.
    TrapErrors(
        [&] {
            try {
                body();
            } catch (...) {
                NormalPointer();
                throw;
            }
        },
        kError);
}

}  // namespace

frmVoiceProperty::frmVoiceProperty(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmVoiceProperty"));
    setWindowTitle(Text(u"原音のプロフィール"));
    setStyleSheet(QStringLiteral("frmVoiceProperty { background: white; }"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The picture shows "♪" until an image from the bank replaces it.
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setStyleSheet(QStringLiteral("background: white;"));
    Picture1->setText(QStringLiteral("♪"));
    Twips::Move(*Picture1, 180, 180, 1530, 1530);
    txtName = new QLineEdit(QStringLiteral("No name"), this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setFrame(false);
    QFont bold = txtName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    txtName->setFont(bold);
    Twips::Move(*txtName, 1860, 180, 2955, 255);
    txtStatics = new QPlainTextEdit(kCrLf + Text(u"　取得中...") + kCrLf, this);
    txtStatics->setObjectName(QStringLiteral("txtStatics"));
    txtStatics->setFrameStyle(QFrame::NoFrame);
    Twips::Move(*txtStatics, 1920, 480, 2895, 1575);
    Label2 = new QLabel(QStringLiteral("Sample"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setCursor(Qt::PointingHandCursor);
    Twips::Move(*Label2, 1200, 1800, 555, 195);
    // Sized for a narrower font than this system's: grown to its word, into the space before the statistics.
    Label2->resize(Label2->size().expandedTo(Label2->sizeHint()));
    Label1 = new QLabel(QStringLiteral("readme.txt"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Twips::Move(*Label1, 120, 1860, 1200, 240);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Twips::Move(*Shape1, 60, 2100, 4815, 1935);
    txtReadme = new QPlainTextEdit(QStringLiteral("No file.") + kCrLf, this);
    txtReadme->setObjectName(QStringLiteral("txtReadme"));
    txtReadme->setFrameStyle(QFrame::NoFrame);
    Twips::Move(*txtReadme, 180, 2160, 4635, 1815);
    cmdOK = new QPushButton(Text(u"登録する"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    Twips::Move(*cmdOK, 2100, 4140, 1275, 315);
    cmdCancel = new QPushButton(Text(u"キャンセル"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Twips::Move(*cmdCancel, 3540, 4140, 1275, 315);
    for (QWidget* box : {static_cast<QWidget*>(txtName), static_cast<QWidget*>(txtStatics),
                         static_cast<QWidget*>(txtReadme)}) {
        box->installEventFilter(this);
    }
    txtName->setReadOnly(true);
    txtStatics->setReadOnly(true);
    txtReadme->setReadOnly(true);
    Label2->installEventFilter(this);
    // A single-shot timer, started by Form_Load after 100 ms, so the statistics scan begins once
    // the window can paint.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    setFixedSize(Twips::ToPixels(4995), Twips::ToPixels(4470));
    modResource::LoadOwnTexts(this);
}

bool frmVoiceProperty::ShowDialog(QString& Folder, QString& Name, bool& ShowButtons, QWidget* owner) {
    // The folder is copied before the form exists and is used after it has been destroyed, to mark
    // the readme as read whether the user chose OK or Cancel.
    const QString passed = Folder;
    bool result = false;
    {
        frmVoiceProperty form(owner);
        form.Folder = Folder;
        form.Name = Name;
        form.ShowButtons = ShowButtons;
        form.SamplePath.clear();
        form.Result = false;
        form.Closing = false;
        form.Form_Load();
        ModalDialogs::Exec(form);
        // This sets Closing, so a scan still running stops at its next check.
        form.Form_QueryUnload();
        // The scan may still be on the stack below this call when the dialog closed from inside it;
        // it ends at its next entry, and the form goes only after that.
        while (form.Scanning) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        result = form.Result;
    }
    ReadmeMarker::MarkReadmeRead(passed);
    return result;
}

void frmVoiceProperty::Form_Load() {
    // The wait cursor pushed here stays on after a successful load and is reset by Timer1_Timer.
    // If loading fails, Trap resets it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    Trap([this] {
        setFixedHeight(Twips::ToPixels(ShowButtons ? 4875 : 4470));
        // Without the buttons the shorter window is meant to leave them out of reach, not half in view.
        cmdOK->setVisible(ShowButtons);
        cmdCancel->setVisible(ShowButtons);
        QString image, sample;
        VoiceBanks::ReadCharacterTxt(Folder, Name, image, sample, Author, Web, Other);
        QString readme;
        const QString readmePath = ReadmeMarker::ReadmeOf(Folder);
        if (!readmePath.isEmpty())
            for (const QString& line : TextFile::ReadAnsiLines(readmePath)) readme += line + kCrLf;
        if (!image.isEmpty() && Fs::IsFile(Folder + u'\\' + image)) {
            QPixmap picture(Fs::Native(Folder + u'\\' + image));
            // The error is shown by Trap and the remaining steps are skipped, including starting
            // Timer1, so no statistics are gathered in that showing.
            if (picture.isNull()) throw RuntimeError(481, Text(u"画像を読み込めません。"));
            Picture1->setPixmap(picture.scaled(Picture1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        txtReadme->setPlainText(readme.isEmpty() ? QStringLiteral("No file.") : readme);
        // The name falls back to the last path segment after either separator. "C:\\v\\bank" gives
        // "bank". With no separator, lastIndexOf gives −1 and the whole folder is used.
        if (Name.isEmpty()) Name = Folder.mid(std::max(Folder.lastIndexOf(u'\\'), Folder.lastIndexOf(u'/')) + 1);
        if (!sample.isEmpty()) SamplePath = Folder + u'\\' + sample;
        txtName->setText(Name);
        Timer1->start(100);
    });
}

void frmVoiceProperty::Timer1_Timer() {
    Timer1->stop();
    NormalPointer();
    Trap([this] {
        Scanning = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{Scanning};
        QString s = VoiceStatistics::Text(
            Folder, Statistics, [] { QCoreApplication::processEvents(); }, [this] { return Closing; });
        if (!Author.isEmpty()) s += kCrLf + QStringLiteral("author : ") + Author;
        if (!Web.isEmpty()) s += kCrLf + QStringLiteral("web : ") + Web;
        // The "Other" text from the character file comes first, then the statistics, author and
        // web lines.
        txtStatics->setPlainText(Other + kCrLf + s);
    });
}

void frmVoiceProperty::Label2_Click() {
    Trap([this] {
        QString file = SamplePath;
        if (file.isEmpty()) {
            // Nothing found yet: nothing to play.
            if (Statistics.samples.isEmpty()) return;
            const auto count = Statistics.samples.size();
            // The index is clamped to count − 1 in case Next returns 1. Example: with 4 samples,
            // 0.6 gives floor(2.4) = 2.
            const auto index = std::min<qsizetype>(count - 1, qsizetype(std::floor(SharedRandom::Next() * double(count))));
            file = Folder + u'\\' + Statistics.samples[index];
        }
        SamplePlayer::Current().PlaySound(file);
    });
}

void frmVoiceProperty::cmdOK_Click() {
    // Closing tells a running scan to stop.
    Closing = true;
    Result = true;
    hide();
    accept();
}

void frmVoiceProperty::cmdCancel_Click() {
    Closing = true;
    hide();
    reject();
}

// Shared by ShowDialog and closeEvent, so every way out stops the scan and restores the pointer.
void frmVoiceProperty::Form_QueryUnload() {
    Closing = true;
    NormalPointer();
}

void frmVoiceProperty::closeEvent(QCloseEvent* event) {
    Form_QueryUnload();
    QDialog::closeEvent(event);
}

bool frmVoiceProperty::eventFilter(QObject* watched, QEvent* event) {
    // The click counts on button release. The event is consumed here.
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        Label2_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
