// The pitch editor: a modal window over one note's pitch list, drawn from the pitch view model.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "PitchView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class ScrollBar;

class Form2 : public QDialog {
    Q_OBJECT

public:
    // Opens the editor on note Index of the song; on OK rewrites field 3 of Datas(Index) and returns true.
    static bool ShowEditor(float pTempo, const QString& otoPath, const QString& cachePath, qint32& Index,
                           QList<qint32>& Notes, QList<qint32>& Lengs, QStringList& Words, QStringList& Datas,
                           QWidget* owner);
    // Edits Pitches modally over owner; true only after OK, when Pitches holds the edited list.
    static bool ShowDialog(float pTempo, QString& Pitches, QString& otoFileName, QString& cacheName, qint32 pOffset,
                           qint32 pFixed, qint32 pTail, qint32 pLength, qint16 Offset2, qint32 ovr, float stp,
                           QWidget* owner);

    // Edits a text for cmdText; the text comes back as left, unchanged when the user gave up.
    using TextEditor = std::function<void(QString& text, QWidget* owner)>;
    static void SetTextEditor(TextEditor editor);

    explicit Form2(QWidget* owner = nullptr);

    PitchView View;
    QList<qint16> WaveSamples{0};
    double WaveOriginX = 0;
    QString SamplePath;
    bool OkPressed = false;

    // ---- Controls ----
    QWidget* Canvas;  // the drawing area behind the controls
    QLabel* Label1;
    QPushButton* cmdZoomIn;
    QPushButton* cmdZoomOut;
    QLabel* Label5;
    QPushButton* cmdVZoomIn;
    QPushButton* cmdVZoomOut;
    QLabel* Label4;
    QPushButton* cmdStraight;
    QPushButton* cmdCurve;
    QPushButton* cmdSetZero;
    QLabel* Label3;
    QPushButton* cmdVibrato;
    QPushButton* cmdVibrato2;
    QComboBox* cboVibrato;
    QLabel* Label2;
    std::vector<QPushButton*> optTool;
    QPushButton* cmdText;
    QCheckBox* Check1;
    QPushButton* cmdReset;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    ScrollBar* HScroll1;
    ScrollBar* VScroll1;

    // ---- Handlers ----
    void Form_Load();
    void Form_Resize();
    void UpdateLayout();
    void cmdZoomIn_Click();
    void cmdZoomOut_Click();
    void cmdVZoomIn_Click();
    void cmdVZoomOut_Click();
    void cmdStraight_Click();
    void cmdCurve_Click();
    void cmdSetZero_Click();
    void cmdVibrato_Click();
    void cmdVibrato2_Click();
    void cboVibrato_Click();
    void cmdText_Click();
    void Check1_Click();
    void cmdReset_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void optTool_Click(int Index);
    void HScroll1_Change();
    void VScroll1_Change();
    // The drawing area and the markers, in twips of the client area.
    void Form_MouseDown(double x, double y);
    void Form_MouseMove(double x, double y);
    void Form_MouseUp(double x);
    void lbTone_MouseDown(qint32 Index, double y);
    void lbTone_MouseMove(double y);
    void lbTone_MouseUp();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PitchCanvas;
    void Refresh();
    void PaintCanvas(class QPainter& painter);
    bool checkGuard_ = false;
};
