// A check box whose caption wraps onto further lines within its width instead of running past its edge.
#include "WrapCheckBox.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The same flags measure, draw and frame the caption, so the height that is asked for matches the
// text that is drawn.
constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;

}  // namespace

WrapCheckBox::WrapCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

// The caption starts past the indicator's right edge plus the style's label spacing. Its width is
// at least 1, so a box narrower than its indicator still has a rect to wrap into.
QRect WrapCheckBox::TextRect(int width, int height) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width, height);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const int gap = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    const int left = indicator.right() + 1 + gap;
    return QRect(left, 0, std::max(1, width - left), height);
}

int WrapCheckBox::heightForWidth(int width) const {
    // A huge height leaves the bounding rect free to grow downward, so only the wrapped lines
    // decide it.
    const QRect text = TextRect(width, 1 << 20);
    const int lines = fontMetrics().boundingRect(text, kFlags, this->text()).height();
    QStyleOptionButton option;
    initStyleOption(&option);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    // The result is never shorter than the indicator, so a one-line caption in a small font still
    // fits the box.
    return std::max(lines, box);
}

QSize WrapCheckBox::sizeHint() const {
    // The unwrapped width is capped at the current width, so a long caption wraps instead of
    // asking for more room.
    return {std::min(QCheckBox::sizeHint().width(), std::max(width(), 1)), heightForWidth(width())};
}

void WrapCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // With no text, the style draws only the indicator; the caption is drawn next with wrapping.
    option.text.clear();
    // The box beside the first line, as a plain check box of one line's height would draw it.
    option.rect.setHeight(std::min(height(), fontMetrics().height()));
    painter.drawControl(QStyle::CE_CheckBox, option);
    QStyleOptionButton full;
    initStyleOption(&full);
    const QRect text = TextRect(width(), height());
    painter.drawItemText(text, kFlags, full.palette, isEnabled(), this->text(), QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame follows the wrapped text, widened by one pixel on each side.
        focus.rect = fontMetrics().boundingRect(text, kFlags, this->text()).adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
