/*
 * Catches chosen keys for one tool window and hides a tool window together with its parent. The
 * key filter sits on the application object, so it sees events before the widgets do, and passes
 * on whatever is aimed at another window. Both helpers are children of their tool window and end
 * with it.
 */
#include "ToolWindowKeys.h"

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

void TToolWindowKeys::Add(const QKeySequence& keys, std::function<void()> handler)
{
    keys_.emplace_back(keys, std::move(handler));
}

bool TToolWindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return false;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
        || qobject_cast<QPlainTextEdit*>(widget))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    // The first entry with these keys wins, so a handler added later for the same keys does not
    // run.
    for (const auto& [keys, handler] : keys_) {
        if (keys != pressed)
            continue;
        // Accepting the override turns the shortcut into a key press, which
        // then runs the handler here.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            handler();
        // The event stops here and does not reach the focused widget.
        return true;
    }
    return false;
}

namespace {
class TParentWatch : public QObject {
public:
    explicit TParentWatch(QWidget* toolWindow) : QObject(toolWindow), toolWindow_(toolWindow)
    {
        // Needs a parent, which CloseWithParent() checks first.
        toolWindow->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Closing a visible window also hides it, so this one event covers both cases.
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
