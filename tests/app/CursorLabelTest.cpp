// TCursorLabel shows finished pictures of its captions. Each must look
// exactly like a plain QLabel with the same text, font, palette and state,
// including after a change that makes the kept pictures stale.
#include "CursorLabel.h"

#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// The two labels side by side on one parent, so both are drawn over the
// same background.
struct TLabelPair {
    QWidget Parent;
    TCursorLabel* Cached;
    QLabel* Plain;

    TLabelPair()
    {
        Parent.resize(400, 40);
        Cached = new TCursorLabel(QStringLiteral("Cursor Position:"), &Parent);
        Plain = new QLabel(QStringLiteral("Cursor Position:"), &Parent);
        Plain->setTextFormat(Qt::PlainText);
        for (QLabel* label : {static_cast<QLabel*>(Cached), Plain})
            label->resize(label->fontMetrics().horizontalAdvance(QStringLiteral("Cursor Position: 10x7")) + 4, 16);
        Cached->move(0, 0);
        Plain->move(0, 20);
    }

    void SetText(const QString& text)
    {
        Cached->setText(text);
        Plain->setText(text);
    }

    // The two labels' pixels as the window shows them.
    std::pair<QImage, QImage> Shown()
    {
        const QImage all = Parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return {all.copy(QRect(QPoint(0, 0), Cached->size())), all.copy(QRect(QPoint(0, 20), Plain->size()))};
    }
};

struct TLabelCase {
    const char* Name;
    std::function<void(TLabelPair&)> Change;
};

void PrintTo(const TLabelCase& c, std::ostream* os)
{
    *os << c.Name;
}

class CursorLabelTest : public ::testing::TestWithParam<TLabelCase> {};

TEST_P(CursorLabelTest, LooksLikeAPlainLabelAfterTheChange)
{
    TLabelPair pair;
    pair.Parent.show();
    // Show a few captions first, so that the label has pictures to go stale.
    for (const char* text : {"Cursor Position: 1x1", "Cursor Position: 10x7", "Cursor Position: 3x4"}) {
        pair.SetText(QString::fromLatin1(text));
        const auto [cached, plain] = pair.Shown();
        ASSERT_EQ(cached, plain) << text;
    }
    const QImage before = pair.Shown().first;

    GetParam().Change(pair);
    const auto [cached, plain] = pair.Shown();
    EXPECT_EQ(cached, plain);
    EXPECT_NE(cached, before) << "the change should show";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CursorLabelTest,
    ::testing::Values(
        TLabelCase{"OtherCaption", [](TLabelPair& p) { p.SetText(QStringLiteral("Cursor Position: 7x2")); }},
        TLabelCase{"BackToAnEarlierCaption", [](TLabelPair& p) { p.SetText(QStringLiteral("Cursor Position: 1x1")); }},
        TLabelCase{"Disabled", [](TLabelPair& p) { p.Parent.setEnabled(false); }},
        TLabelCase{"Font",
                   [](TLabelPair& p) {
                       QFont bigger = p.Parent.font();
                       bigger.setPointSize(bigger.pointSize() + 3);
                       p.Cached->setFont(bigger);
                       p.Plain->setFont(bigger);
                   }},
        TLabelCase{"Palette",
                   [](TLabelPair& p) {
                       QPalette dark = p.Parent.palette();
                       dark.setColor(QPalette::Window, QColor(30, 30, 60));
                       dark.setColor(QPalette::WindowText, QColor(250, 220, 90));
                       p.Parent.setPalette(dark);
                   }},
        TLabelCase{"Resized",
                   [](TLabelPair& p) {
                       // Narrower than the caption: both cut it at the same place.
                       p.Cached->resize(60, 16);
                       p.Plain->resize(60, 16);
                   }}),
    [](const ::testing::TestParamInfo<TLabelCase>& info) { return std::string(info.param.Name); });

} // namespace
