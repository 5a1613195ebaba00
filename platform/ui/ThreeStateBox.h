// A check box whose third, grey state means "leave unchanged", clicked in the order the dialogs expect.
#pragma once

#include <QCheckBox>

// Values as the old toolkit numbers them: 0 unchecked, 1 checked, 2 grey. With the grey step on, a
// click moves unchecked -> checked -> grey -> unchecked; with it off a click toggles, and a grey box
// becomes checked.
class ThreeStateBox : public QCheckBox {
    Q_OBJECT

public:
    explicit ThreeStateBox(const QString& text, QWidget* parent = nullptr);

    int Value() const;
    // Setting by code raises Click like the old toolkit, when the value changes.
    void SetValue(int value);
    void SetGreyStep(bool on) { greyStep_ = on; }

signals:
    void Click();

protected:
    void nextCheckState() override;

private:
    bool greyStep_ = true;
};
