// The note property dialog: lyric, key, length, intensity, modulation, pre-utterance, overlap and flags
// of one note or of a range.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include "NotePropertyModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ScrollBar;
class ThreeStateBox;

class frmNoteProperty : public QDialog {
    Q_OBJECT

public:
    // Opens over notes st..en (st <= en, both inside the song); on OK writes the edits into the arrays
    // and returns true. RuntimeError (nothing changed) for a range beyond the dialog's 16-bit indices or
    // an edit the notes cannot take.
    static bool ShowProperty(qint32& st, qint32& en, QList<qint32>& Notes, QList<qint32>& Lengs,
                             QStringList& Words, QStringList& Datas, QWidget* owner);

    // noteIndex: the note of the one-note mode, -1 for several notes.
    explicit frmNoteProperty(qint16 noteIndex, QWidget* owner = nullptr);

    QLabel* Label8;
    QLineEdit* txtWord;
    QLabel* Label9;
    QComboBox* cboNote;
    QLabel* Label7;
    QLineEdit* txtLeng;
    QLabel* Label1;
    QLineEdit* txtVolume;
    ScrollBar* vscrlVolume;
    QLabel* Label5;
    QLabel* Label2;
    QLineEdit* txtModulation;
    ScrollBar* vscrlModulation;
    QLabel* Label6;
    QLabel* Label3;
    QLineEdit* txtOffset;
    QLabel* Label4;
    QPushButton* cmdClear;
    QLabel* Label13;
    QLineEdit* txtOverlap;
    QLabel* Label12;
    QPushButton* cmdGen;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QLabel* lblDetail;
    QLabel* Label10;
    QLineEdit* txtBre;
    QLabel* Label15;
    ThreeStateBox* chkNoFilter;
    QLabel* Label16;
    QLineEdit* txtFlags;
    QLabel* lblCommand;
    QLineEdit* txtOtherCommands;
    QPushButton* cmdOthers;

    const qint16 NoteIndex;
    float BankPreUtterance = 0;
    float BankOverlap = 0;
    QString OtherOptions;
    bool Confirmed = false;

    // Shows the values of a range; "*" values in the mixed state.
    void Fill(const NotePropertyModel::References& r);
    // The state OK applies.
    NotePropertyModel::Edits CurrentEdits() const;

    bool isVEnableText(const QLineEdit* txt) const;
    void SetVEnableText(QLineEdit* txt, bool applied);
    void SetVEnableCombo(bool applied);
    void SetVText(QLineEdit* txt, const QString& value);
    void ToggleVEnableText(QLineEdit* txt);
    void ShowDetail(bool show);

    void OKButton_Click();
    void CancelButton_Click();
    void cmdOthers_Click();
    void cmdClear_Click();
    void cmdGen_Click();
    void lblDetail_Click();
    void cboNote_Click();
    void vscrlVolume_Change();
    void vscrlModulation_Change();
    void txtVolume_Change();
    void txtModulation_Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void Form_Load();
    // A text box's Change in the several-notes mode: any edit makes it applied.
    void TextChange(QLineEdit* txt);
    void SpinTextChange(QLineEdit* txt, ScrollBar* bar);
    QList<QLineEdit*> TextBoxes() const;
};
