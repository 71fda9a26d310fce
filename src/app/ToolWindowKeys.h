// Keys of a tool window that the main window also binds. A Qt::Tool window
// shares its parent's activation, so the main window's window shortcuts
// match while the tool window is active, and a QAction with the same keys
// there would make both ambiguous (neither fires). These keys are taken
// from key events aimed inside the tool window instead, before the
// shortcuts are looked at; a text field keeps its own keys unless a key is
// added for text fields too.
#pragma once

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <vector>

class QWidget;

class TToolWindowKeys : public QObject {
public:
    // Watches key events for `window`, whose child it becomes.
    explicit TToolWindowKeys(QWidget* window);
    // `inTextFields`: the key works in the window's text fields too (not in
    // an item view's cell editor, where it is the editor's own).
    void Add(const QKeySequence& keys, std::function<void()> handler, bool inTextFields = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    struct TKey {
        QKeySequence Keys;
        std::function<void()> Handler;
        bool InTextFields;
    };
    std::vector<TKey> keys_;
};

// Hides `toolWindow` whenever its parent window is hidden or closed: a
// Qt::Tool window outlives a close of its parent otherwise (it goes only
// when the parent is destroyed).
void CloseWithParent(QWidget* toolWindow);
