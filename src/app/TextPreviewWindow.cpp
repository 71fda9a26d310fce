#include "TextPreviewWindow.h"

#include "ToolWindowKeys.h"
#include "editor/Document.h"
#include "exchange/Exchange.h"
#include "fontdata/Errors.h"
#include "text/TextRender.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kTextKey = QStringLiteral("TextPreview/Text");
const QString kScaleKey = QStringLiteral("TextPreview/Scale");
const QString kLimitKey = QStringLiteral("TextPreview/Limit");
constexpr int MaxPreviewScale = 4;
constexpr int DefaultPreviewScale = 2;
constexpr int MaxLimit = 9999;
} // namespace

// ---- The picture --------------------------------------------------------------

TPreviewPicture::TPreviewPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewPicture"));
}

void TPreviewPicture::SetLines(const QImage& picture, const std::vector<int>& widths, int lineStep, int scale,
                               int limit)
{
    picture_ = picture;
    widths_ = widths;
    lineStep_ = lineStep;
    scale_ = scale;
    limit_ = limit;
    updateGeometry();
    adjustSize();
    update();
}

void TPreviewPicture::Clear()
{
    SetLines(QImage(), {}, 0, 1, 0);
}

int TPreviewPicture::Pitch() const
{
    return std::max(lineStep_, fontMetrics().height());
}

QRect TPreviewPicture::LineRect(int k) const
{
    return QRect(Margin, Margin + k * Pitch(), picture_.width(), FontHeight * scale_);
}

QSize TPreviewPicture::sizeHint() const
{
    if (widths_.empty())
        return QSize(2 * Margin, 2 * Margin);
    const int textWidth = fontMetrics().horizontalAdvance(QStringLiteral("00000 px")) + 8;
    const int right = std::max(picture_.width(), LimitX() + 1 - Margin);
    return QSize(2 * Margin + right + textWidth, 2 * Margin + int(widths_.size()) * Pitch());
}

void TPreviewPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QColor red = QColor::fromRgb(QRgb(LimitMarkColor));
    const int textX = Margin + std::max(picture_.width(), limit_ > 0 ? LimitX() + 1 - Margin : 0) + 8;
    for (int k = 0; k < int(widths_.size()); ++k) {
        const QRect line = LineRect(k);
        // The line's own rows of the picture, pixel for pixel.
        painter.drawImage(line.topLeft(), picture_, QRect(0, k * lineStep_, picture_.width(), line.height()));
        const bool over = limit_ > 0 && widths_[std::size_t(k)] > limit_;
        if (over)
            painter.fillRect(QRect(LimitX(), line.top(), 1, line.height()), red);
        painter.setPen(over ? red : palette().color(QPalette::WindowText));
        painter.drawText(QRect(textX, line.top(), width() - textX, Pitch()), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("%1 px").arg(widths_[std::size_t(k)]));
    }
}

// ---- The window ---------------------------------------------------------------

TTextPreviewWindow::TTextPreviewWindow(TDocument& session, QWidget* parent)
    : QWidget(parent, Qt::Tool), session_(session)
{
    setObjectName(QStringLiteral("TextPreviewWindow"));
    CloseWithParent(this);
    setWindowTitle(QStringLiteral("Text Preview"));

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("PreviewText"));
    text_->setTabChangesFocus(true);
    set_ = new QComboBox(this);
    set_->setObjectName(QStringLiteral("PreviewSet"));
    set_->addItems({QStringLiteral("Main"), QStringLiteral("Yellow")});
    italic_ = new QCheckBox(QStringLiteral("Italic"), this);
    italic_->setObjectName(QStringLiteral("PreviewItalic"));
    scale_ = new QSpinBox(this);
    scale_->setObjectName(QStringLiteral("PreviewScale"));
    scale_->setRange(MinScale, MaxPreviewScale);
    scale_->setSuffix(QStringLiteral("×"));
    limit_ = new QSpinBox(this);
    limit_->setObjectName(QStringLiteral("PreviewLimit"));
    limit_->setRange(0, MaxLimit);
    limit_->setSpecialValueText(QStringLiteral("none"));
    limit_->setSuffix(QStringLiteral(" px"));
    copy_ = new QPushButton(QStringLiteral("Co&py Picture"), this);
    copy_->setObjectName(QStringLiteral("CopyPictureButton"));
    copy_->setToolTip(QStringLiteral("Copies the lines at their own size (Ctrl+Shift+C)"));
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("PreviewNotice"));
    missing_ = new QLabel(this);
    missing_->setObjectName(QStringLiteral("PreviewMissing"));
    missing_->setWordWrap(true);
    picture_ = new TPreviewPicture;
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(picture_);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Font set:"), this));
    controls->addWidget(set_);
    controls->addWidget(italic_);
    controls->addWidget(new QLabel(QStringLiteral("Scale:"), this));
    controls->addWidget(scale_);
    controls->addWidget(new QLabel(QStringLiteral("Width limit:"), this));
    controls->addWidget(limit_);
    controls->addStretch();
    controls->addWidget(copy_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(text_, 1);
    layout->addWidget(notice_);
    layout->addWidget(scroll, 2);
    layout->addWidget(missing_);
    resize(560, 360);

    const QSettings settings;
    text_->setPlainText(settings.value(kTextKey, QStringLiteral("Hello, world!")).toString());
    scale_->setValue(settings.value(kScaleKey, DefaultPreviewScale).toInt());
    limit_->setValue(settings.value(kLimitKey, 0).toInt());

    // Ctrl+Shift+C copies the strip in the main window; here, the lines.
    auto* keys = new TToolWindowKeys(this);
    keys->Add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { CopyPicture(); });
    // Escape closes the window, from the text field too.
    keys->Add(QKeySequence(Qt::Key_Escape), [this] { close(); }, true);
    connect(copy_, &QPushButton::clicked, this, &TTextPreviewWindow::CopyPicture);

    const auto changed = [this] {
        Remember();
        Refresh();
    };
    connect(text_, &QPlainTextEdit::textChanged, this, changed);
    connect(scale_, &QSpinBox::valueChanged, this, changed);
    connect(limit_, &QSpinBox::valueChanged, this, changed);
    connect(set_, &QComboBox::currentIndexChanged, this, &TTextPreviewWindow::Refresh);
    connect(italic_, &QCheckBox::toggled, this, &TTextPreviewWindow::Refresh);

    // The document, live: the pixels now (painting not yet applied
    // included), the map, and the set being edited.
    connect(&session_, &TDocument::PixelsChanged, this, [this](FontSet set) {
        if (set == Set())
            Refresh();
    });
    connect(&session_, &TDocument::MapChanged, this, [this](FontSet set) {
        if (set == Set())
            Refresh();
    });
    connect(&session_, &TDocument::ViewChanged, this, [this](FontSet set, bool) {
        set_->setCurrentIndex(int(set));  // refreshes when the set changes
    });
    connect(&session_, &TDocument::EditingChanged, this, &TTextPreviewWindow::Refresh);
    set_->setCurrentIndex(int(session_.ActiveFontSet()));
    italic_->setChecked(session_.ItalicMode());
    Refresh();
}

FontSet TTextPreviewWindow::Set() const
{
    return FontSetOfByte(std::uint8_t(std::max(set_->currentIndex(), 0)));
}

void TTextPreviewWindow::Open()
{
    set_->setCurrentIndex(int(session_.ActiveFontSet()));
    italic_->setChecked(session_.ItalicMode());
    Refresh();
    show();
    raise();
    activateWindow();
    text_->setFocus(Qt::OtherFocusReason);
}

void TTextPreviewWindow::Remember()
{
    QSettings settings;
    settings.setValue(kTextKey, text_->toPlainText());
    settings.setValue(kScaleKey, scale_->value());
    settings.setValue(kLimitKey, limit_->value());
}

void TTextPreviewWindow::Refresh()
{
    // With no ROM open there is nothing to draw with: the controls grey out
    // and the typed text stays for the next ROM.
    const bool editing = session_.Editing();
    for (QWidget* control : std::initializer_list<QWidget*>{set_, italic_, scale_, limit_, copy_})
        control->setEnabled(editing);
    if (!editing) {
        notice_->setText(QStringLiteral("No ROM is open."));
        notice_->show();
        missing_->clear();
        picture_->Clear();
        return;
    }
    const FontSet set = Set();
    const TGlyphMap* map = session_.Map(set);
    if (!map) {
        notice_->setText(QStringLiteral("No glyph map for %1: Font > Glyph Map… detects one.")
                             .arg(QString::fromLatin1(FontSetLayout(set).Name)));
        notice_->show();
        missing_->clear();
        picture_->Clear();
        return;
    }
    notice_->hide();
    // Text from the field is always valid UTF-8.
    const std::vector<std::u32string> lines = SplitLines(text_->toPlainText().toUtf8().toStdString(), {});
    const bool italic = italic_->isChecked();
    const int scale = scale_->value();
    // A picture the library would refuse (a very long line at a large
    // scale) is said instead of drawn; the widths of one it draws fit an int.
    if (const auto tooLarge = PictureTooLarge(*map, lines, TRenderOptions{italic, scale})) {
        notice_->setText(QStringLiteral("Line %1: %2.").arg(tooLarge->Line + 1).arg(QString::fromStdString(tooLarge->Text())));
        notice_->show();
        missing_->clear();
        picture_->Clear();
        return;
    }
    const TBitmap32 pixels = session_.Pixels(set);
    const TBitmap32 picture = RenderLines(*map, pixels, lines, TRenderOptions{italic, scale});

    std::vector<int> widths;
    QStringList missing;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const TLineMeasure measure = MeasureLine(*map, lines[k], italic);
        widths.push_back(int(measure.Width));
        for (const TMissingChar& m : measure.Missing)
            missing << QStringLiteral("'%1' (line %2, column %3)")
                           .arg(QString::fromStdString(EncodeUtf8(m.Code)))
                           .arg(k + 1)
                           .arg(m.Column);
    }
    picture_->SetLines(ToQImage(picture), widths, map->LineHeight() * scale, scale, limit_->value());
    missing_->setText(missing.isEmpty() ? QString() : QStringLiteral("Not in the map: ") + missing.join(QStringLiteral(", ")));
}

void TTextPreviewWindow::CopyPicture()
{
    const TGlyphMap* map = session_.Map(Set());
    if (!map || !session_.Editing())
        return;
    const std::vector<std::u32string> lines = SplitLines(text_->toPlainText().toUtf8().toStdString(), {});
    if (PictureTooLarge(*map, lines, TRenderOptions{italic_->isChecked(), 1}))
        return;   // the notice says so
    const TBitmap32 picture =
        RenderLines(*map, session_.Pixels(Set()), lines, TRenderOptions{italic_->isChecked(), 1});
    auto* data = new QMimeData;
    data->setImageData(ToQImage(picture));
    QGuiApplication::clipboard()->setMimeData(data);
}
