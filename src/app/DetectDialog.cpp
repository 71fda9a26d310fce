// The real Detect dialog of the glyph map window, behind the dialog seam.
#include "DialogSeam.h"

#include "fontdata/FontSet.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

// Builds the dialog on the stack and blocks in exec() until it closes. Only the characters and the
// check box are filled in from `initial`; its Options are not read, so the mode and the three
// numbers start from the fixed values below each time.
std::optional<TDetectRequest> TDialogSeam::RunDetectDialog(QWidget* parent, FontSet set, const TDetectRequest& initial)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("DetectDialog"));
    dialog.setWindowTitle(QStringLiteral("Detect Glyphs — %1").arg(QString::fromLatin1(FontSetLayout(set).Name)));
    auto* form = new QFormLayout(&dialog);

    auto* characters = new QLineEdit(&dialog);
    characters->setObjectName(QStringLiteral("DetectCharacters"));
    characters->setText(initial.Characters);
    // With everything selected, the first key typed replaces the earlier characters, while OK
    // alone uses them again.
    characters->selectAll();
    form->addRow(QStringLiteral("Characters, left to right:"), characters);
    // The glyphs found in columns no glyph of the map covers are appended;
    // characters the map has already are left out, so the characters of a
    // whole-strip detection can be typed again with the new ones added.
    auto* onlyUnmapped = new QCheckBox(QStringLiteral("&Only columns not yet mapped"), &dialog);
    onlyUnmapped->setObjectName(QStringLiteral("DetectOnlyUnmapped"));
    onlyUnmapped->setChecked(initial.OnlyUnmapped);
    form->addRow(onlyUnmapped);

    auto* byGaps = new QRadioButton(QStringLiteral("Glyphs are separated by empty columns"), &dialog);
    auto* byCells = new QRadioButton(QStringLiteral("Glyphs sit in cells of a fixed width"), &dialog);
    // Radio buttons with the same parent exclude each other, so checking this one is enough to
    // start in gap mode.
    byGaps->setChecked(true);
    auto* gap = new QSpinBox(&dialog);
    gap->setRange(0, 99);
    gap->setValue(1);
    auto* cell = new QSpinBox(&dialog);
    cell->setRange(1, FontSetLayout(set).EditableWidth);
    // setValue() clamps to the range, so a set whose editable width is below 6 starts at that
    // width.
    cell->setValue(6);
    auto* space = new QSpinBox(&dialog);
    space->setRange(0, 99);
    space->setValue(DefaultSpaceAdvance);
    form->addRow(byGaps);
    form->addRow(QStringLiteral("Gap after each glyph (pixels):"), gap);
    form->addRow(byCells);
    form->addRow(QStringLiteral("Cell width (pixels):"), cell);
    form->addRow(QStringLiteral("Space advance (pixels):"), space);
    // Set by hand because toggled() fires only on a change, and nothing has changed yet when the
    // dialog opens.
    gap->setEnabled(true);
    cell->setEnabled(false);
    // Listening to one button covers both directions: choosing byGaps unchecks byCells, which
    // arrives here as false.
    QObject::connect(byCells, &QRadioButton::toggled, &dialog, [gap, cell](bool cells) {
        gap->setEnabled(!cells);
        cell->setEnabled(cells);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    TDetectRequest request;
    request.Characters = characters->text();
    // The numbers below are copied in either mode, since a disabled spin box keeps its value. In
    // Cells mode with the fields untouched, Gap is still 1, and Mode tells which number applies.
    request.Options.Mode = byCells->isChecked() ? TDetectMode::Cells : TDetectMode::Gaps;
    request.Options.Gap = gap->value();
    request.Options.CellWidth = cell->value();
    request.Options.SpaceAdvance = space->value();
    request.OnlyUnmapped = onlyUnmapped->isChecked();
    return request;
}
