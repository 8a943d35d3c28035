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
            delete widget;
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner, widgets);
        } else if (widget && widgets == HideWidgets) {
            widget->hide();
        } else if (widget && widgets == DeleteWidgetsLater) {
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
