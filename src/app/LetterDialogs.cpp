// The real Go to Column and Map the Glyph dialogs, behind the dialog seam:
// one text field each, whose text the window checks at every OK (and, for
// Map the Glyph, as it is typed). A refusal is shown in the dialog, which
// stays open for the next try.
#include "DialogSeam.h"

#include "fontdata/FontSet.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct TTextDialog {
    QDialog Dialog;
    QLineEdit* Field = nullptr;
    QLabel* Message = nullptr;  // the refusal, or the notice for the text typed

    TTextDialog(QWidget* parent, const QString& name, const QString& title) : Dialog(parent)
    {
        Dialog.setObjectName(name);
        Dialog.setWindowTitle(title);
    }

    // Lays out `lines` above the field, the message line under it and the
    // buttons; OK closes the dialog only when `check` refuses nothing.
    std::optional<QString> Run(const QStringList& lines, const QString& fieldLabel, const TTypedChecker& check,
                               bool noticeWhileTyping)
    {
        auto* layout = new QVBoxLayout(&Dialog);
        for (const QString& line : lines)
            layout->addWidget(new QLabel(line, &Dialog));
        auto* label = new QLabel(fieldLabel, &Dialog);
        Field = new QLineEdit(&Dialog);
        Field->setObjectName(Dialog.objectName() + QStringLiteral("Field"));
        label->setBuddy(Field);
        layout->addWidget(label);
        layout->addWidget(Field);
        Message = new QLabel(&Dialog);
        Message->setObjectName(Dialog.objectName() + QStringLiteral("Message"));
        Message->setWordWrap(true);
        // Room for two lines, so that the buttons do not move when a message
        // shows.
        Message->setMinimumHeight(Message->fontMetrics().lineSpacing() * 2 + 4);
        Message->setMinimumWidth(320);
        layout->addWidget(Message);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
        layout->addWidget(buttons);

        const auto show = [this, check] {
            const TTypedCheck result = check(Field->text());
            Message->setText(result.Refusal.isEmpty() ? result.Notice : result.Refusal);
            return result;
        };
        if (noticeWhileTyping)
            QObject::connect(Field, &QLineEdit::textChanged, &Dialog, [show] { show(); });
        QObject::connect(buttons, &QDialogButtonBox::accepted, &Dialog, [this, show] {
            if (show().Refusal.isEmpty())
                Dialog.accept();
            else
                Field->selectAll();
        });
        QObject::connect(buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
        Field->setFocus(Qt::OtherFocusReason);
        if (Dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return Field->text();
    }
};

QString SetName(FontSet set)
{
    return QString::fromLatin1(FontSetLayout(set).Name);
}

} // namespace

std::optional<QString> TDialogSeam::RunGoToColumnDialog(QWidget* parent, FontSet set, const TTypedChecker& check)
{
    TTextDialog dialog(parent, QStringLiteral("GoToColumnDialog"), QStringLiteral("Go to Column — %1").arg(SetName(set)));
    return dialog.Run({}, QStringLiteral("&Font column (from 0) or character:"), check, false);
}

std::optional<QString> TDialogSeam::RunMapGlyphDialog(QWidget* parent, FontSet set, const QString& columns,
                                                      const TTypedChecker& check)
{
    TTextDialog dialog(parent, QStringLiteral("MapGlyphDialog"), QStringLiteral("Map the Glyph — %1").arg(SetName(set)));
    return dialog.Run({columns}, QStringLiteral("&Character:"), check, true);
}
