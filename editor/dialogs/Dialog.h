// The About box: the program's title, version and picture.
#pragma once

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

class Dialog : public QDialog {
    Q_OBJECT

public:
    // icon: the program's own picture, kept unless the FormIcon setting names a readable one.
    explicit Dialog(const QIcon& icon, QWidget* owner = nullptr);

    QLabel* Picture1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label4;
    QPushButton* OKButton;

    void Form_Load();
    void OKButton_Click();
};
