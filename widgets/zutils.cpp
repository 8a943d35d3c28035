/*
 * Builds actions and buttons, empties layouts, lists the note colours and enlarges a window to fit
 * its contents. The helpers work on what they are passed and keep no state between calls, apart
 * from the colour list, which is filled on the first request and reused.
 */
#include "zutils.h"

#include "zcolorlist.h"

#include <QAction>
#include <QIcon>
#include <QLayout>
#include <QToolButton>

namespace {
QStringList& colourCache()
{
    static QStringList cache;
    return cache;
}
}

ZUtils::ZUtils()
{
}

QStringList ZUtils::listAllColor()
{
    QStringList& cache = colourCache();
    // The empty list of the first call passes this test; once the colours are in, it fails, so
    // they are not appended a second time.
    if (cache.size() <= 9) {
        for (int i = 0; i < gColorListSize; ++i)
            cache.append(gColorList[i]);
    }
    return cache;
}

QAction* ZUtils::newAction(const QString& text, const QString& icon, QObject* parent)
{
    auto* act = new QAction(text, parent);
    if (!icon.isEmpty())
        act->setIcon(QIcon::fromTheme(icon, QIcon()));
    return act;
}

QAction* ZUtils::actionByText(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* act : actions) {
        if (act->text() == text)
            return act;
    }
    return nullptr;
}

void ZUtils::clearLayout(QLayout* layout, LayoutWidgets widgets)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        QWidget* widget = item->widget();
        if (widgets == DeleteWidgets) {
            // Null for a spacer or a nested layout, where delete does nothing.
            delete widget;
        } else if (QLayout* inner = item->layout()) {
            // Only the contents go here; the nested layout is itself the item and is deleted at
            // the end of the pass.
            clearLayout(inner, widgets);
        } else if (widget && widgets == HideWidgets) {
            widget->hide();
        } else if (widget && widgets == DeleteWidgetsLater) {
            // deleteLater() alone would leave the widget on screen until the event loop runs.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QToolButton* ZUtils::textButton(const QString& text, const QIcon& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

QToolButton* ZUtils::textButton(const QString& text, const QString& icon, QWidget* parent)
{
    return textButton(text, QIcon::fromTheme(icon), parent);
}

void ZUtils::growWindowToFit(QWidget* changed)
{
    if (!changed)
        return;
    QWidget* window = changed->window();
    // The layouts hear of the longer text only with their next layout
    // request: their remembered sizes are dropped now, inside out.
    for (QWidget* widget = changed; widget && widget != window; widget = widget->parentWidget()) {
        widget->updateGeometry();
        if (QLayout* around = widget->parentWidget() ? widget->parentWidget()->layout() : nullptr)
            around->invalidate();
    }
    // The size the window asks for: a window that keeps its own minimum
    // (a wizard) does not tell it through its minimum.
    const QSize needed = window->size().expandedTo(window->minimumSizeHint()).expandedTo(window->sizeHint());
    // Each dimension takes the larger value, so the window only grows: 300x200 with a size hint of
    // 340x180 becomes 340x200.
    if (needed != window->size())
        window->resize(needed);
}
