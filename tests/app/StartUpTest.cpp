// What the editor's start changes about the window: the style that makes
// standard icons only when shown, and the start picture drawn only when the
// window is painted without a ROM; and what a user sees of both.
#include "AppFixture.h"
#include "Artwork.h"
#include "EditorStyle.h"
#include "PictureLabel.h"
#include "support/RomFactory.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage IconImage(const QIcon& icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

class EditorStyleTest : public ::testing::TestWithParam<QStyle::StandardPixmap> {};

// A deferred icon shows exactly what the base style's icon shows.
TEST_P(EditorStyleTest, DeferredIconLooksLikeTheBaseStylesIcon)
{
    std::unique_ptr<QStyle> reference(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(reference);
    TEditorStyle style(QStyleFactory::create(QStringLiteral("Fusion")));

    const QIcon deferred = style.standardIcon(GetParam());
    const QIcon direct = reference->standardIcon(GetParam());
    ASSERT_FALSE(direct.isNull());
    EXPECT_FALSE(deferred.isNull());
    EXPECT_EQ(deferred.availableSizes(), direct.availableSizes());
    for (int size : {16, 24, 32}) {
        const QImage shown = IconImage(deferred, size);
        ASSERT_FALSE(shown.isNull()) << size;
        EXPECT_EQ(shown, IconImage(direct, size)) << size;
    }
    // A copy of the icon (a button keeps one) shows the same.
    const QIcon copy = deferred;
    EXPECT_EQ(IconImage(copy, 16), IconImage(direct, 16));
}

INSTANTIATE_TEST_SUITE_P(StandardIcons, EditorStyleTest,
                         ::testing::Values(QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxCritical,
                                           QStyle::SP_MessageBoxInformation, QStyle::SP_DialogOpenButton,
                                           QStyle::SP_FileDialogBack));

QImage Shown(QWidget& window, const QWidget& part)
{
    return window.grab(part.geometry().translated(part.parentWidget()->mapTo(&window, QPoint())))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// With a ROM opened before the first paint, as the editor does with a ROM on
// its command line, the window comes up editing and the start picture is
// never drawn; it comes back, drawn as ever, when the ROM is closed.
TEST(StartPictureTest, IsNotDrawnWhenTheRomOpensBeforeTheFirstPaint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rom = dir.filePath(QStringLiteral("game.rom"));
    WriteBytes(rom.toStdString(), MakeRom(ReleaseMK(), 460000, 7));

    TMainForm form(std::make_unique<TScriptedDialogs>());
    form.show();
    form.OpenRomFile(rom);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();

    auto* picture = form.findChild<TPictureLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(form.Document().Editing());
    EXPECT_FALSE(picture->isVisible());
    EXPECT_FALSE(picture->PictureDrawn());

    form.Button2Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(Shown(form, *picture), DrawMainPicture().convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(picture->PictureDrawn());
}

// Started without a ROM, the window shows the start picture, and hides it
// once a ROM is open.
TEST(StartPictureTest, IsShownWhenTheWindowStartsWithoutARom)
{
    TMainForm form(std::make_unique<TScriptedDialogs>());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();

    auto* picture = form.findChild<TPictureLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(Shown(form, *picture), DrawMainPicture().convertToFormat(QImage::Format_RGB32));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rom = dir.filePath(QStringLiteral("game.rom"));
    WriteBytes(rom.toStdString(), MakeRom(ReleaseG(), 460000, 9));
    form.OpenRomFile(rom);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.Document().Editing());
    EXPECT_FALSE(picture->isVisible());
}

} // namespace
