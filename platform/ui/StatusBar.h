// A status bar of numbered text panels (1 to n) that reports clicks on them.
#pragma once

#include <QWidget>
#include <vector>

class QLabel;

class StatusBar : public QWidget {
    Q_OBJECT

public:
    // widths: each panel's width in twips; 0 makes a panel take the room that is left.
    StatusBar(const std::vector<double>& widths, QWidget* parent = nullptr);

    int PanelCount() const { return int(panels_.size()); }
    // Panels are numbered from 1; another number is refused with RuntimeError 9.
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    QString PanelToolTip(int index) const;
    void SetPanelToolTip(int index, const QString& text);

signals:
    void PanelClick(int index);

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* Panel(int index) const;
    // 0 when the point lies on no panel.
    int PanelAt(const QPoint& point) const;

    std::vector<QLabel*> panels_;
};
