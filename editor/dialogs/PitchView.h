// The pitch editor's view: zoom, scroll, marker boxes and visibility, selection, mouse and key edits.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

#include "PitchList.h"

// One time label: its text and left edge.
struct PitchTimeLabel {
    double x = 0;
    QString text;
};

class PitchView {
public:
    PitchList List;

    // Window in twips (client area).
    double ScaleWidth = 11970;
    double ScaleHeight = 4515;

    qint16 HZoom = 2;  // 1..12, a divisor
    qint16 VZoom = 45;  // twips per tenth of a semitone, 15..150
    double ScrollX = 0;
    double ZeroY = 0;
    qint32 VScrollValue = 0;  // -12..12

    qint32 SelFirst = 0;
    qint32 SelLast = 0;
    qint32 InsertPoint = 0;
    qint16 CurrentTool = 0;
    qint16 VibratoHalfCycles = 0;
    int VibratoDepth = 6;

    // The two range lines of a mouse marking.
    double Line1X = 0;
    double Line2X = 0;
    bool SelectDrag = false;
    qint32 DragPoint = -1;  // the marker being dragged, -1 when none
    double GrabY = 0;

    // The state a new opening starts from.
    void ResetView();

    double MarkerSize() const { return HZoom > 2 ? 45 : 75; }
    double MarkerOffset() const { return HZoom > 2 ? 15 : 30; }
    bool MarkersShown() const { return HZoom < 6; }
    // Screen x of a time line place.
    double X(double t) const { return t / HZoom - ScrollX; }
    double MarkerLeft(qint32 i) const;
    double MarkerTop(qint32 i) const;
    // Shown: markers are shown at this zoom and the marker lies within the window.
    bool MarkerVisible(qint32 i) const;
    // The line from point i to point i + 1.
    bool LineVisible(qint32 i) const;
    // The ends of line i (the centres of the markers).
    QPointF LineStart(qint32 i) const;
    QPointF LineEnd(qint32 i) const;
    bool IsSelected(qint32 i) const;
    // The point whose shown marker covers (x, y), the last laid out first; -1 for none.
    qint32 MarkerAt(double x, double y) const;

    // ZeroY from the window height and the vertical bar.
    void UpdateZeroY();
    // The horizontal bar's range for the content width; large change in *largeChange.
    qint32 HScrollMax(qint32* largeChange = nullptr) const;

    // Zoom buttons and the "+"/"-" keys; false when at the limit.
    bool ZoomIn();
    bool ZoomOut();
    bool VZoomIn();
    bool VZoomOut();

    // Range marking on the drawing area.
    void MouseDown(double x, double y);
    void MouseMove(double x, double y);
    void MouseUp(double x);
    // The insertion mark stays after a marking that selected nothing.
    bool InsertionMarkShown() const { return insertionMark_; }
    void UpdateSelection();
    void FreehandAt(double x, double y);

    // Dragging a marker: pointer y in window coordinates.
    void MarkerDown(qint32 i, double y);
    void MarkerMove(double y);
    void MarkerUp();

    // Keys.
    void SelectAll();
    QString CopyText() const;
    void Paste(const QString& text);
    void DeleteSelection();

    // Tool buttons over the selection.
    void Straight();
    void Curve();
    void SetZero();
    void Vibrato(int halfCycleStep);

    QList<PitchTimeLabel> TimeLabels() const;
    // Waveform vertices (screen twips) of samples starting at originX, thinned to one per 15-twip cell.
    QList<QPointF> WaveVertices(const QList<qint16>& samples, double originX) const;

private:
    void MoveSelectedBy(double delta);
    bool insertionMark_ = false;
    // Where the dragged marker stays while the freehand tool drags it.
    std::optional<double> heldTop_;
};
