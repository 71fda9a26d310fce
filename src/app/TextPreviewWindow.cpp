/*
 * Shows typed text drawn with the document's glyphs, and follows the document as it changes.
 * Refresh is the full path: it splits and measures the text, notes the font columns of each line,
 * and gives the picture widget the widths and a render callback. A pixel change takes a shorter
 * path, where RedrawColumns marks the lines that use the touched columns. The widget draws a stale
 * line while painting, through the callback, which indexes the window's lines_; the window's lines
 * and the widget's must therefore be replaced together, before the event loop runs again.
 */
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
#include <QListWidget>
#include <QMimeData>
#include <QPaintEvent>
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
constexpr int MissingListRows = 3;

// "'é' x 3, first at line 1, column 4"
QString DescribeMissing(const TMissingGroup& group)
{
    return QStringLiteral("'%1' x %2, first at line %3, column %4")
        .arg(QString::fromStdString(EncodeUtf8(group.Code)))
        .arg(group.Count)
        .arg(group.FirstLine)
        .arg(group.FirstColumn);
}
} // namespace

// ---- The picture --------------------------------------------------------------

TPreviewPicture::TPreviewPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewPicture"));
    frame_.setSingleShot(true);
    connect(&frame_, &QTimer::timeout, this, &TPreviewPicture::ShowPending);
}

// Runs from the timer or straight from Redraw. update() merely schedules the paint; the stale
// lines are drawn in paintEvent.
void TPreviewPicture::ShowPending()
{
    if (!pending_.isEmpty())
        update(pending_);
    // Qt holds the region from here on; keeping it would paint the same lines again with the next
    // frame.
    pending_ = QRegion();
    lastShown_.start();
}

void TPreviewPicture::SetLines(const std::vector<int>& widths, int lineStep, int scale, int limit, QColor back,
                               TRenderer render)
{
    // Each new TLine starts stale with a null picture, so nothing drawn for the former lines is
    // shown.
    lines_.assign(widths.size(), TLine{});
    widths_ = widths;
    render_ = std::move(render);
    back_ = back;
    lineStep_ = lineStep;
    scale_ = scale;
    limit_ = limit;
    // The width labels need a text line's height. With a text height of 15, a line step of 8 gives
    // a pitch of 15 and a step of 16 gives 16. It also keeps the pitch above zero, which LinesIn
    // divides by, when Clear passes a step of 0.
    pitch_ = std::max(lineStep_, fontMetrics().height());
    // A line's picture is at least its width wide; one whose ink reaches
    // past its width widens the widget once it is drawn.
    pictureWidth_ = scale;
    // Widths come in at scale 1: 30 and 45 at scale 2 make the picture 90 wide. Empty lines still
    // get one font pixel, the starting value.
    for (int w : widths)
        pictureWidth_ = std::max(pictureWidth_, w * scale);
    // The scroll area leaves its widget's size alone by default, so the widget takes its new
    // sizeHint itself. This comes before Redraw, which looks at the visible area.
    updateGeometry();
    adjustSize();
    std::vector<int> all(widths.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        all[k] = int(k);
    Redraw(all);
    // Redraw covers the pictures alone. Width labels, limit marks and the rows of removed lines
    // need the whole widget painted.
    update();
}

void TPreviewPicture::Clear()
{
    SetLines({}, 0, 1, 0, QColor(), {});
}

// Called for each line a paint touches; a line that is up to date keeps its picture and costs
// nothing.
void TPreviewPicture::Draw(int k)
{
    TLine& line = lines_[std::size_t(k)];
    if (!line.Stale || !render_)
        return;
    line.Picture = render_(k);
    // Cleared even when the renderer returned a null image: the line is not tried again until
    // Redraw or SetLines marks it.
    line.Stale = false;
    ++drawn_;
    if (line.Picture.width() > pictureWidth_) {
        // Wider than foreseen: the widths' column moves right for every
        // line, after this paint.
        pictureWidth_ = line.Picture.width();
        // Queued because Draw runs inside paintEvent, where the size must not change under the
        // painter. With the widget as context, the call is dropped if the widget is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                updateGeometry();
                adjustSize();
                update();
            },
            Qt::QueuedConnection);
    }
}

void TPreviewPicture::Redraw(const std::vector<int>& lines)
{
    // Empty while the widget is hidden: lines are then just marked stale, and drawn once a paint
    // reaches them.
    const QRect shown = visibleRegion().boundingRect();
    for (int k : lines) {
        lines_[std::size_t(k)].Stale = true;
        // The line's picture only: its width, beside it, stays as it is.
        const QRect picture(0, Margin + k * Pitch(), Margin + pictureWidth_, Pitch());
        if (picture.intersects(shown))
            pending_ += picture;
    }
    // With the timer running, the region gathered here is shown when it fires; starting it again
    // would push the frame's end back with each change.
    if (pending_.isEmpty() || frame_.isActive())
        return;
    // Before anything was shown, a full frame counts as passed. If the last showing was 5 ms ago,
    // the timer gets the remaining 11 ms; after 16 ms or more the change is shown at once.
    const qint64 since = lastShown_.isValid() ? lastShown_.elapsed() : FrameMs;
    if (since >= FrameMs)
        ShowPending();
    else
        frame_.start(int(FrameMs - since));
}

int TPreviewPicture::Pitch() const
{
    return pitch_;
}

std::pair<int, int> TPreviewPicture::LinesIn(const QRect& area) const
{
    const int n = int(lines_.size());
    const int first = std::clamp((area.top() - Margin) / Pitch(), 0, n);
    const int last = std::clamp((area.bottom() - Margin) / Pitch() + 1, first, n);
    return {first, last};
}

QRect TPreviewPicture::LineRect(int k) const
{
    const QImage& picture = lines_[std::size_t(k)].Picture;
    // The height is that of the glyph rows, which can be less than the pitch. A line not drawn yet
    // reports the foreseen width.
    return QRect(Margin, Margin + k * Pitch(), picture.isNull() ? pictureWidth_ : picture.width(), FontHeight * scale_);
}

QSize TPreviewPicture::sizeHint() const
{
    if (widths_.empty())
        return QSize(2 * Margin, 2 * Margin);
    const int textWidth = fontMetrics().horizontalAdvance(QStringLiteral("00000 px")) + 8;
    // Leaves room for the limit mark, one pixel wide: a limit of 100 at scale 2 needs 201 pixels
    // after the margin, even if the lines are shorter.
    const int right = std::max(pictureWidth_, LimitX() + 1 - Margin);
    return QSize(2 * Margin + right + textWidth, 2 * Margin + int(widths_.size()) * Pitch());
}

void TPreviewPicture::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    const QColor red = QColor::fromRgb(QRgb(LimitMarkColor));
    // Taken before the loop, so the labels of one paint share a column even if Draw widens the
    // picture; the queued update then moves them all. The gap of 8 is the one sizeHint allows for.
    const int textX = Margin + std::max(pictureWidth_, limit_ > 0 ? LimitX() + 1 - Margin : 0) + 8;
    const auto [first, last] = LinesIn(event->rect());
    for (int k = first; k < last; ++k) {
        Draw(k);  // a line that came into view since it changed
        const QRect line = LineRect(k);
        // The line's picture, pixel for pixel, on the set's background as
        // wide as the widest line.
        painter.fillRect(QRect(line.left(), line.top(), pictureWidth_, line.height()), back_);
        painter.drawImage(line.topLeft(), lines_[std::size_t(k)].Picture);
        // Both values are at scale 1, and a width equal to the limit still fits: with a limit of
        // 100, a width of 100 is plain and 101 is marked.
        const bool over = limit_ > 0 && widths_[std::size_t(k)] > limit_;
        if (over)
            painter.fillRect(QRect(LimitX(), line.top(), 1, line.height()), red);
        // The label starts 8 pixels or more past the picture, outside the area Redraw asks for, so
        // a stroke's repaint skips the text.
        const QRect text(textX, line.top(), width() - textX, Pitch());
        if (!text.intersects(event->rect()))
            continue;  // a redrawn line's picture alone
        painter.setPen(over ? red : palette().color(QPalette::WindowText));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("%1 px").arg(widths_[std::size_t(k)]));
    }
}

// ---- The window ---------------------------------------------------------------

TTextPreviewWindow::TTextPreviewWindow(TDocument& session, QWidget* parent)
    : QWidget(parent, Qt::Tool), doc_(session)
{
    setObjectName(QStringLiteral("TextPreviewWindow"));
    CloseWithParent(this);
    setWindowTitle(QStringLiteral("Text Preview"));

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("PreviewText"));
    text_->setTabChangesFocus(true);
    set_ = new QComboBox(this);
    set_->setObjectName(QStringLiteral("PreviewSet"));
    // The order must follow the values of FontSet, since the index is converted to a set and back.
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
    // Shown for the minimum, 0, which the picture takes as no limit.
    limit_->setSpecialValueText(QStringLiteral("none"));
    limit_->setSuffix(QStringLiteral(" px"));
    copy_ = new QPushButton(QStringLiteral("Co&py Picture"), this);
    copy_->setObjectName(QStringLiteral("CopyPictureButton"));
    copy_->setToolTip(QStringLiteral("Copies the lines at their own size (Ctrl+Shift+C)"));
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("PreviewNotice"));
    // Each missing character once; the list scrolls in its own few rows,
    // so that it never takes the lines' room.
    missing_ = new QListWidget(this);
    missing_->setObjectName(QStringLiteral("PreviewMissing"));
    missing_->setToolTip(QStringLiteral("Characters not in the glyph map"));
    missing_->setSelectionMode(QAbstractItemView::NoSelection);
    missing_->setFocusPolicy(Qt::NoFocus);
    missing_->setFixedHeight(MissingListRows * missing_->fontMetrics().height() + 2 * missing_->frameWidth() + 4);
    missingCaption_ = new QLabel(QStringLiteral("Not in the map:"), this);
    missingCaption_->setObjectName(QStringLiteral("PreviewMissingCaption"));
    // Made without a parent because setWidget hands it to the scroll area, which then owns it.
    picture_ = new TPreviewPicture;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PreviewScroll"));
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
    auto* missingRow = new QHBoxLayout;
    missingRow->addWidget(missingCaption_, 0, Qt::AlignTop);
    missingRow->addWidget(missing_, 1);
    layout->addLayout(missingRow);
    resize(560, 360);

    // Loaded before the signals are connected, so that restoring the values neither saves them
    // again nor refreshes for each. The spin boxes pull a stored value outside their range back
    // into it.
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
    // The set and the italic box refresh without Remember: they are not stored, but taken from the
    // document when the window is made and at each Open.
    connect(set_, &QComboBox::currentIndexChanged, this, &TTextPreviewWindow::Refresh);
    connect(italic_, &QCheckBox::toggled, this, &TTextPreviewWindow::Refresh);

    // The document, live: its pixels as each paint step leaves them, the
    // map, and the set being edited.
    connect(&doc_, &TDocument::PixelsChanged, this, [this](FontSet set, int first, int last) {
        // Changes to the other set can't alter the lines shown.
        if (set == Set())
            RedrawColumns(first, last);
    });
    connect(&doc_, &TDocument::MapChanged, this, [this](FontSet set) {
        if (set == Set())
            Refresh();
    });
    connect(&doc_, &TDocument::ViewChanged, this, [this](FontSet set, bool) {
        set_->setCurrentIndex(int(set));  // refreshes when the set changes
    });
    connect(&doc_, &TDocument::EditingChanged, this, &TTextPreviewWindow::Refresh);
    set_->setCurrentIndex(int(doc_.ActiveFontSet()));
    italic_->setChecked(doc_.ItalicMode());
    // Needed although the two calls above may refresh: they emit nothing when the value stays the
    // same, as with the first set and no italics.
    Refresh();
}

FontSet TTextPreviewWindow::Set() const
{
    // An index of -1, a combo box without a selection, counts as the first set.
    return FontSetOfByte(std::uint8_t(std::max(set_->currentIndex(), 0)));
}

void TTextPreviewWindow::Open()
{
    set_->setCurrentIndex(int(doc_.ActiveFontSet()));
    italic_->setChecked(doc_.ItalicMode());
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

// Rebuilds everything from the controls and the document. Each way out leaves lines_, columns_ and
// the picture in step: all filled from the same text, or all emptied by showNotice.
void TTextPreviewWindow::Refresh()
{
    // With no ROM open there is nothing to draw with: the controls grey out
    // and the typed text stays for the next ROM.
    const bool editing = doc_.Editing();
    for (QWidget* control : std::initializer_list<QWidget*>{set_, italic_, scale_, limit_, copy_})
        control->setEnabled(editing);
    const FontSet set = Set();
    // Null for two reasons, no ROM or no map for this set; the notice below tells them apart by
    // editing.
    const TGlyphMap* map = editing ? doc_.Map(set) : nullptr;
    // Nothing to draw: the notice says why, the lines go.
    const auto showNotice = [this](const QString& text) {
        notice_->setText(text);
        notice_->show();
        missing_->clear();
        // The columns go with the lines, so a later pixel change finds no line index to pass to
        // the emptied picture.
        lines_.clear();
        columns_.clear();
        picture_->Clear();
    };
    if (!map) {
        showNotice(editing ? QStringLiteral("No glyph map for %1: Font > Glyph Map… detects one.")
                                 .arg(QString::fromLatin1(FontSetLayout(set).Name))
                           : QStringLiteral("No ROM is open."));
        return;
    }
    notice_->hide();
    // Text from the field is always valid UTF-8.
    lines_ = SplitLines(text_->toPlainText().toUtf8().toStdString(), {});
    const bool italic = italic_->isChecked();
    const int scale = scale_->value();
    // A picture the library would refuse (a very long line at a large
    // scale) is said instead of drawn; the widths of one it draws fit an int.
    if (const auto tooLarge = PictureTooLarge(*map, lines_, TRenderOptions{italic, scale})) {
        showNotice(QStringLiteral("Line %1: %2.").arg(tooLarge->Line + 1).arg(QString::fromStdString(tooLarge->Text())));
        return;
    }

    std::vector<int> widths;
    std::vector<TLineMeasure> measures;
    columns_.clear();
    // widths, measures and columns_ each get one entry per line, in the order of lines_, so an
    // index k means the same line in all of them and in the picture.
    for (const std::u32string& line : lines_) {
        measures.push_back(MeasureLine(*map, line, italic));
        widths.push_back(int(measures.back().Width));
        columns_.emplace_back(*map, line);
    }
    // Line k alone, as RenderLines draws it among the others.
    const auto render = [this, set, italic, scale](int k) {
        // The map is looked up at each drawing instead of captured, because a line may be drawn
        // long after this call, when the document's map can be another one or gone. The null image
        // then paints nothing over the background.
        const TGlyphMap* map = doc_.Map(set);
        if (!map)
            return QImage();
        return ToQImage(RenderLine(*map, doc_.Pixels(set), lines_[std::size_t(k)], TRenderOptions{italic, scale}));
    };
    // The line step is passed in scaled pixels, while the widths and the limit stay at scale 1 for
    // the picture to scale.
    picture_->SetLines(widths, map->LineHeight() * scale, scale, limit_->value(),
                       QColor::fromRgb(QRgb(FontSetLayout(set).BackColor)), render);

    missing_->clear();
    // Takes the measures of all lines together, so a character missing on several lines has one
    // entry with its total count.
    for (const TMissingGroup& group : GroupMissing(measures))
        missing_->addItem(DescribeMissing(group));
}

void TTextPreviewWindow::RedrawColumns(int first, int last)
{
    std::vector<int> changed;
    for (std::size_t k = 0; k < columns_.size(); ++k)
        if (columns_[k].Uses(first, last))
            changed.push_back(int(k));
    picture_->Redraw(changed);
}

void TTextPreviewWindow::CopyPicture()
{
    const TGlyphMap* map = doc_.Map(Set());
    if (!map || !doc_.Editing())
        return;
    // Split from the field again, so the copy doesn't depend on lines_, which is empty while a
    // notice replaces the lines.
    const std::vector<std::u32string> lines = SplitLines(text_->toPlainText().toUtf8().toStdString(), {});
    // Checked at scale 1, the size being copied, so a text too large for the preview's scale may
    // still be copied.
    if (PictureTooLarge(*map, lines, TRenderOptions{italic_->isChecked(), 1}))
        return;   // the notice says so
    const TBitmap32 picture =
        RenderLines(*map, doc_.Pixels(Set()), lines, TRenderOptions{italic_->isChecked(), 1});
    auto* data = new QMimeData;
    data->setImageData(ToQImage(picture));
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}
