// A status bar of numbered text panels (1 to n) that reports clicks on them.
#include "StatusBar.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>

#include "RuntimeError.h"
#include "Twips.h"

// Each width becomes one sunken label, left to right, kept in panels_ in the same order, so panel
// n is panels_[n-1]; the labels are children of the bar.
StatusBar::StatusBar(const std::vector<double>& widths, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (double w : widths) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Mouse events go through the labels to the bar, which finds the panel by its geometry for
        // both clicks and tool tips.
        panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A positive width is fixed after the twip-to-pixel conversion; zero or a negative width
        // gets stretch 1, and such panels share the room that is left.
        if (w > 0) {
            panel->setFixedWidth(Twips::ToPixels(w));
            layout->addWidget(panel);
        } else {
            layout->addWidget(panel, 1);
        }
        panels_.push_back(panel);
    }
}

QLabel* StatusBar::Panel(int index) const {
    // Valid indexes run 1..PanelCount; 0 or one past the end throws ErrSubscript.
    if (index < 1 || index > PanelCount()) throw RuntimeError(ErrSubscript);
    return panels_[size_t(index - 1)];
}

QString StatusBar::PanelText(int index) const { return Panel(index)->text(); }
void StatusBar::SetPanelText(int index, const QString& text) { Panel(index)->setText(text); }
QString StatusBar::PanelToolTip(int index) const { return Panel(index)->toolTip(); }

void StatusBar::SetPanelToolTip(int index, const QString& text) { Panel(index)->setToolTip(text); }

// Returns the first panel whose geometry, in the bar's coordinates, holds the point; the 2-pixel
// gaps between panels, and an empty bar, give 0.
int StatusBar::PanelAt(const QPoint& point) const {
    for (int i = 1; i <= PanelCount(); ++i) {
        if (Panel(i)->geometry().contains(point)) return i;
    }
    return 0;
}

// The panels let the mouse through to the bar, which shows their tool tips itself.
bool StatusBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = PanelAt(help->pos());
        // With no panel or an empty tip, any shown tip is hidden; the event is consumed either
        // way, so the bar's own tool tip never shows.
        if (i > 0 && !PanelToolTip(i).isEmpty()) {
            QToolTip::showText(help->globalPos(), PanelToolTip(i), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void StatusBar::mouseReleaseEvent(QMouseEvent* event) {
    const int i = PanelAt(event->position().toPoint());
    // A release in a gap between panels raises nothing.
    if (i > 0) emit PanelClick(i);
}
