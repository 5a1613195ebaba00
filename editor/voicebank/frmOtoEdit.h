// The graphic editor of one oto entry: waveform, pitch and five draggable timing handles.
#pragma once

#include <QDialog>
#include <vector>

#include "OtoView.h"

class frmVoicesetManager;
class LineControl;
class PictureBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class ScrollBar;

class frmOtoEdit : public QDialog {
    Q_OBJECT

public:
    // Edits the owner's selected row; False at once without one. Every release has already stored
    // its values in the row when the window closes, so the answer is always False.
    static bool ShowDialog(QString& otoFolder, QString& CacheDir, frmVoicesetManager& owner, QTreeWidget*& lvOwner);

    explicit frmOtoEdit(frmVoicesetManager& owner);

    void UpdateForm();
    void SaveValues();

    OtoView View;
    bool Changed = false;
    bool Dragging = false;

    // ---- Controls ----
    PictureBox* Picture;  // the form's own drawing surface
    std::vector<QLabel*> Label1;
    QLabel* Label5;
    LineControl* Line1;
    QLabel* Label2;
    QPushButton* cmdZoomIn;
    QPushButton* cmdZoomOut;
    ScrollBar* HScroll1;
    QPushButton* cmdUp;
    QPushButton* cmdDn;
    QPushButton* cmdCancel;

    // ---- Handlers ----
    void Form_Load();
    void Form_Resize();
    void HScroll1_Change();
    void cmdZoomIn_Click();
    void cmdZoomOut_Click();
    void cmdUp_Click();
    void cmdDn_Click();
    void cmdCancel_Click();
    // x, y: the pointer inside the handle, in twips.
    void Label1_MouseDown(int Index, Qt::MouseButton Button, double X, double Y);
    void Label1_MouseMove(int Index, double X, double Y);
    void Label1_MouseUp(int Index);
    void Label2_DblClick();

    void DrawOtoView();
    void LoadEntryValues(int row);
    void StoreEntryValues(int row);
    void ShowMarkerLabel(double x, double y, const QString& text);
    void MoveMarkerLabel(double x, double y);
    void HideMarkerLabel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ScrollRange();
    void PlaceMarker(int index, double pointerX, double pointerY);

    frmVoicesetManager& owner_;
    QString otoFolder_;
    QString cacheDir_;
    double grabX_ = 0;
};
