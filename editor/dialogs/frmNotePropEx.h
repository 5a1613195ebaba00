// The envelope editor: a note's volume envelope with its pre-utterance and overlap, as twelve number
// boxes and a graph of five draggable points.
#pragma once

#include <QDialog>
#include <QVariant>
#include <optional>
#include <vector>

#include "EnvelopeModel.h"

class LineControl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmNotePropEx : public QDialog {
    Q_OBJECT

public:
    // Edits env, pre and ovl of a note of Length ticks at Tempo; pre0/ovl0 are the bank's values of
    // the note, pre1/ovl1 those of the next note. An empty env becomes the default text in the caller's
    // variable. Returns True on OK (env, pre, ovl written back), False on Cancel, and an empty variant,
    // showing nothing and changing nothing, for a zero length or tempo.
    static QVariant ShowDialog(float& Tempo, qint32& Length, QString& env, QString& pre, QString& ovl, float& pre0,
                               float& ovl0, float& pre1, float& ovl1, QWidget* owner);

    frmNotePropEx(const EnvelopeModel& model, QWidget* owner = nullptr);

    EnvelopeModel Model;
    bool Confirmed = false;
    bool Loading = false;
    bool Dragging = false;
    double DragStartX = 0;
    double DragStartY = 0;

    std::vector<QLineEdit*> txtParam;
    std::vector<QLabel*> lbHandle;
    LineControl* Line1;
    LineControl* Line2;
    LineControl* Line3;
    LineControl* Line4;
    LineControl* Line5;
    LineControl* Line6;
    QLabel* Label8;
    QLabel* Label9;
    QPushButton* cmdGen;
    QPushButton* cmdNormal;
    QPushButton* cmdReset;
    QPushButton* cmdP5;
    QCheckBox* chkRelated;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Lays the graph out for the window's present size; skipped while the window is too low for it.
    void Form_Resize();
    void txtParam_Change(int Index);
    // Pointer positions in twips inside the handle.
    void lbHandle_MouseDown(int Index, Qt::MouseButton Button, double X, double Y);
    void lbHandle_MouseMove(int Index, double X, double Y);
    void lbHandle_MouseUp();
    void cmdGen_Click();
    void cmdNormal_Click();
    void cmdReset_Click();
    void cmdP5_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void SetBoxes(const std::vector<EnvelopeModel::BoxText>& boxes);

    std::optional<EnvelopeModel::Layout> layout_;
};
