#ifndef ZGRADIENTMANAGER_H
#define ZGRADIENTMANAGER_H

#include "tolvarnotewidget_global.h"

#include <QGradient>
#include <QObject>
#include <QStringList>
#include <QVector>

// The named gradients the gradient picker offers, in the order they were
// added. restoreState reads the gradients XML of the resource bundle:
// <gradients><gradient name=".."><gradientData type=".." spread=".."
// coordinateMode=".." ...><stopData position=".."><colorData r g b a/>...
class TOLVARNOTEWIDGET_EXPORT ZGradientManager : public QObject
{
    Q_OBJECT
public:
    explicit ZGradientManager(QObject* parent = nullptr);

    // Adds the gradients of the XML text; answers false (and adds nothing)
    // when the text is not a gradients document.
    bool restoreState(const QString& xml);
    // Adds a gradient under the name, made unique with a number when taken;
    // answers the name used.
    QString addGradient(const QString& name, const QGradient& gradient);
    void removeGradient(const QString& name);
    void clear();

    QStringList gradientNames() const;
    // The gradient of the name; a default linear gradient when unknown.
    QGradient gradient(const QString& name) const;
    int count() const { return m_gradients.size(); }

signals:
    void gradientAdded(const QString& name, const QGradient& gradient);
    void gradientRemoved(const QString& name);

private:
    int indexOf(const QString& name) const;

    QVector<QPair<QString, QGradient>> m_gradients;
};

#endif
