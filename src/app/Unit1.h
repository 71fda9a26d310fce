// The About box.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    void Button1Click();

private:
    // Children of the dialog, created in its constructor and deleted by Qt along with it.
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Button1 = nullptr;
};
