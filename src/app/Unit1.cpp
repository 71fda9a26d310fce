/*
 * Builds a small modal dialog with a picture at the left, three lines of text and a button that
 * closes it. Everything has a fixed pixel position and no layout is used, so longer text or a
 * larger font needs new coordinates.
 */
#include "Unit1.h"

#include "Artwork.h"
#include "DialogSeam.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

TForm1::TForm1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("About"));
    setFont(EditorFont());
    setFixedSize(362, 161);
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(DrawAboutPicture()));
    Image1->setGeometry(8, 8, 159, 141);

    Label1 = new QLabel(ApplicationTitle(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Starts from the dialog's font set above, so that only the weight differs.
    QFont bold = font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->move(184, 16);
    // Has to follow the font change, since bold text is wider.
    Label1->adjustSize();

    Label2 = new QLabel(QStringLiteral("Version " QFE_VERSION), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(184, 35);
    Label2->adjustSize();

    Label3 = new QLabel(QStringLiteral("Feedback: see README"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(184, 64);
    Label3->adjustSize();

    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(224, 96, 75, 25);
    // Lets Enter press the button.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

void TForm1::Button1Click()
{
    accept();
}
