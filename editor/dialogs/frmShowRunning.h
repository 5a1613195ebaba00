// The small "running" window shown while a render batch runs, with its button to stop waiting.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmShowRunning : public QDialog {
    Q_OBJECT

public:
    explicit frmShowRunning(QWidget* owner = nullptr);

    QLabel* Label1;
    QPushButton* OKButton;

    // Asks the render wait to stop; the window stays until the command that showed it unloads it.
    void OKButton_Click();

protected:
    void showEvent(QShowEvent* event) override;
};
