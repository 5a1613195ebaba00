// The About box: the program's title, version and picture.
#include "Dialog.h"

#include <QLabel>
#include <QPushButton>

#include "FormIconPicture.h"
#include "FormTexts.h"
#include "GlobalSettings.h"
#include "ProgramVersion.h"
#include "Twips.h"
#include "modResource.h"

namespace {
// The layout numbers below are in twips; Px turns each of them into pixels.
int Px(double twips) { return Twips::ToPixels(twips); }
}  // namespace

Dialog::Dialog(const QIcon& icon, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Picture1(new QLabel(this)),
      Label1(new QLabel(QStringLiteral("ＶＯＫＯ - 歌声合成ツール"), this)),
      Label2(new QLabel(this)),
      Label4(new QLabel(QStringLiteral("Linux版"), this)),
      OKButton(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("Dialog"));
    FormTexts::NameControls({{Picture1, "Picture1"},
                             {Label1, "Label1"},
                             {Label2, "Label2"},
                             {Label4, "Label4"},
                             {OKButton, "OKButton"}});
    setWindowTitle(QStringLiteral("VOKOのバージョン情報"));
    // A fixed inner size of 4050 by 1410 twips; the fixed-size hint and setFixedSize keep the user
    // from resizing the box.
    setFixedSize(Px(4140 - 90), Px(1815 - 405));
    Picture1->setGeometry(Px(120), Px(120), Px(495), Px(495));
    // The icon passed in is the default picture, drawn at the label's 495-twip square; Form_Load
    // may replace it.
    Picture1->setPixmap(icon.pixmap(Px(495), Px(495)));
    Label1->setGeometry(Px(720), Px(480), Px(3240), Px(255));
    Label2->setGeometry(Px(2400), Px(120), Px(1560), Px(255));
    Label2->setAlignment(Qt::AlignRight);
    Label4->setGeometry(Px(720), Px(780), Px(3240), Px(255));
    OKButton->setGeometry(Px(2880), Px(1020), Px(1080), Px(345));
    // OK is the default button, so Enter closes the box.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &Dialog::OKButton_Click);
    // Translations are applied before Form_Load, so a TransformTitle setting and the version text
    // overwrite whatever the file put in Label1 and Label2.
    modResource::LoadOwnTexts(this);
    Form_Load();
}

void Dialog::Form_Load() {
    const AppSettings& s = GlobalSettings::App();
    // An empty setting keeps the title from the constructor or from the translation file.
    if (!s.TransformTitle.isEmpty()) Label1->setText(s.TransformTitle);
    Label2->setText(ProgramVersion::VersionText());
    // A file that is no readable picture leaves the program's own in place.
    const QImage image = FormIconPicture::Read();
    // The file's picture is fitted to the label's size with its aspect ratio kept.
    if (!image.isNull()) Picture1->setPixmap(QPixmap::fromImage(image).scaled(Picture1->size(), Qt::KeepAspectRatio));
}

void Dialog::OKButton_Click() { accept(); }
