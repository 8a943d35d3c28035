#ifndef ZUTILS_H
#define ZUTILS_H

#include "tolvarnotewidget_global.h"

#include <QStringList>

class QAction;
class QIcon;
class QLayout;
class QToolButton;
class QObject;
class QWidget;

// Small helpers shared by the widgets.
class TOLVARNOTEWIDGET_EXPORT ZUtils
{
public:
    // What clearLayout does with the widgets of the items it takes out.
    enum LayoutWidgets {
        // Left as they are; nested layouts are emptied the same way.
        KeepWidgets,
        // Hidden and kept; nested layouts are emptied the same way.
        HideWidgets,
        // Deleted at once; a nested layout goes without being emptied.
        DeleteWidgets,
        // Hidden and deleted once control returns to the event loop; nested
        // layouts are emptied the same way.
        DeleteWidgetsLater,
    };

    ZUtils();

    // The 136 note background colours of gColorList, in its order; the list
    // is built once and every call answers a copy.
    static QStringList listAllColor();

    // A new action owned by `parent`, with the theme icon of that name when
    // one is named (no icon where the theme has none).
    static QAction* newAction(const QString& text, const QString& icon, QObject* parent);
    // The first of the actions showing that text; null when none does.
    static QAction* actionByText(const QList<QAction*>& actions, const QString& text);
    // Takes every item out of the layout and deletes the item.
    static void clearLayout(QLayout* layout, LayoutWidgets widgets);
    // A flat tool button showing its text beside the icon.
    static QToolButton* textButton(const QString& text, const QIcon& icon, QWidget* parent);
    // The same with the theme icon of that name.
    static QToolButton* textButton(const QString& text, const QString& icon, QWidget* parent);
    // Widens and heightens changed's window, when need be, to the room its
    // texts ask for now that changed shows a longer text: no text of the
    // window is cut.
    static void growWindowToFit(QWidget* changed);
};

#endif
