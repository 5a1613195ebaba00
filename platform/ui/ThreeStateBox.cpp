// A check box whose third, grey state means "leave unchanged", clicked in the order the dialogs expect.
#include "ThreeStateBox.h"

ThreeStateBox::ThreeStateBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setTristate(true);
    // Both a user's click and a change by code raise Click once.
    connect(this, &QCheckBox::stateChanged, this, [this] { emit Click(); });
}

int ThreeStateBox::Value() const {
    switch (checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

void ThreeStateBox::SetValue(int value) {
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void ThreeStateBox::nextCheckState() {
    if (!greyStep_) {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return;
    }
    switch (checkState()) {
        case Qt::Unchecked:
            setCheckState(Qt::Checked);
            break;
        case Qt::Checked:
            setCheckState(Qt::PartiallyChecked);
            break;
        default:
            setCheckState(Qt::Unchecked);
    }
}
