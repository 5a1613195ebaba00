// The modal window shown while a plug-in runs; closing it can give up the wait.
#pragma once

#include <QDialog>
#include <exception>

class QLabel;
class QTimer;

class frmPluginExecute : public QDialog {
    Q_OBJECT

public:
    explicit frmPluginExecute(QWidget* owner = nullptr);

    // Runs the plug-in pName on the exchange text pDatas while the window shows over owner; the text
    // the plug-in left behind, or "".
    static QString go(const QString& pName, const QString& pDatas, QWidget* owner);

    QLabel* Label1;
    QTimer* Timer1;

    void Form_Load();
    void Form_Unload(qint16& Cancel);
    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString name_;
    QString datas_;
    QString answer_;
    bool closing_ = false;
    std::exception_ptr error_;
};
