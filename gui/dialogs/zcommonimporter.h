#ifndef ZCOMMONIMPORTER_H
#define ZCOMMONIMPORTER_H

#include "tolvarnotegui_global.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The import and export actions of a window. Made once at start-up, without
// a parent; it lives for the rest of the process.
class TOLVARNOTEGUI_EXPORT ZCommonImporter : public QObject
{
    Q_OBJECT
public:
    explicit ZCommonImporter(QWidget* window);
    ~ZCommonImporter() override;

    QWidget* window() const { return m_window.data(); }

private:
    QPointer<QWidget> m_window;
};

#endif
