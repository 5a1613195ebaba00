// The piano roll's mouse rules in twips: hit tests, insertion points, drag limits and the vibrato handles.
#pragma once

#include <QStringList>
#include <vector>

#include "HandleBox.h"
#include "NoteRectRecord.h"

namespace RollEdit {

// Left and top edges hit, right and bottom do not.
bool InBox(double left, double top, double right, double bottom, double X, double Y);
// The first note whose box holds the point; -1 for none.
int HitTestNote(const std::vector<NoteRectRecord>& rects, double X, double Y);
// The 60 x 60 grab square centred on a curve point.
HandleBox PointGrabBox(const HandleBox& point);
// The first curve point whose grab square holds the point; -1 for none. The single zero record
// left when no curve is laid out is no point.
int HitTestPoint(const std::vector<HandleBox>& points, double X, double Y);
// The first vibrato handle box holding the point (right and bottom excluded, or included for the
// hover pointer); -1 for none.
int HitTestHandle(const std::vector<HandleBox>& handles, double X, double Y, bool edgesIncluded = false);

// The note under x (0 to noteCount) and the x of the insertion point there.
qint32 InsertIndexAtX(const std::vector<NoteRectRecord>& rects, qint32 noteCount, double x);
double InsertPointX(const std::vector<NoteRectRecord>& rects, qint32 noteCount, double x);

// The pencil ghost's width for a pointer w twips right of its left edge: 60 to 16 beats.
double PencilWidth(double w, float zoom);
// The intensity label's caption for a value in fifteenths of a percent.
QString IntensityCaption(double v);

// A handle drag's new VBR items: 8 items, the dragged one recomputed from dX, dY and held within its
// limits, written "0.0"; the other items keep their text. RuntimeError 11 for a zero divisor.
QStringList DragVibratoHandle(QStringList items, int handle, double dX, double dY, double width, double kms,
                              double rowHeight);

// Where a dragged Mode2 point may go; the candidate (nx, ny) is moved inside the limits.
struct PointLimits {
    int index = 0;                  // of the dragged point
    std::vector<HandleBox> points;  // centres as the press found them
    double boxX = 0, boxWidth = 0;  // the selected note's box
    double base = 0;                // the middle of the note's row
    double rowHeight = 210;
    // First point only.
    bool first = true;       // the note is note 0
    double sampleStart = 0;  // box x - k_ms x pre
    bool previousRest = false;
    double previousBase = 0;  // the middle of the previous note's row
    double previousX = 0;     // the previous note's box x
    float zoom = 2;
};
void LimitPoint(const PointLimits& l, double& nx, double& ny);

}  // namespace RollEdit
