/*
 * Claims chosen key presses inside one tool window before the application's shortcuts act on them,
 * and ties a tool window's visibility to its parent's. Add fills a list that the application-wide
 * event filter searches in order for shortcut overrides and key presses; the first entry that fits
 * consumes the event. CloseWithParent works apart from that list, through a filter on the parent
 * window that reacts to its Hide event.
 */
#include "ToolWindowKeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

TToolWindowKeys::TToolWindowKeys(QWidget* window) : QObject(window), window_(window)
{
    qApp->installEventFilter(this);
}

void TToolWindowKeys::Add(const QKeySequence& keys, std::function<void()> handler, bool inTextFields)
{
    keys_.push_back({keys, std::move(handler), inTextFields});
}

bool TToolWindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return false;
    const bool textField = qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
                           || qobject_cast<QPlainTextEdit*>(widget);
    bool cellEditor = false;
    for (QWidget* w = widget->parentWidget(); w && !cellEditor; w = w->parentWidget())
        cellEditor = qobject_cast<QAbstractItemView*>(w) != nullptr;
    // Valid because the first test let through only ShortcutOverride and KeyPress, both of which
    // Qt delivers as QKeyEvent.
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const auto& [keys, handler, inTextFields] : keys_) {
        if (keys != pressed || (textField && (!inTextFields || cellEditor)))
            continue;
        // Accepting the override turns the shortcut into a key press, which
        // then runs the handler here.
        event->accept();
        // The override arrives before the press, so running the handler for both would act twice
        // on one keystroke.
        if (event->type() == QEvent::KeyPress)
            handler();
        return true;
    }
    return false;
}

namespace {
class TParentWatch : public QObject {
public:
    explicit TParentWatch(QWidget* toolWindow) : QObject(toolWindow), toolWindow_(toolWindow)
    {
        // Needs a parent to be set, which CloseWithParent tests before it creates the watch.
        toolWindow->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == toolWindow_->parentWidget() && event->type() == QEvent::Hide)
            toolWindow_->hide();
        return false;
    }

private:
    QWidget* toolWindow_;
};
} // namespace

void CloseWithParent(QWidget* toolWindow)
{
    if (toolWindow->parentWidget())
        new TParentWatch(toolWindow);
}
