#ifndef ZSTATETEXT_H
#define ZSTATETEXT_H

#include "tolvarnotegui_global.h"

#include <QObject>
#include <QString>

class QColor;
class QLabel;

// A state word in a dialog's label (a sign-in that passed or failed, a
// storage enabled or disabled): green when good, red when not, in a shade
// that reads on the ground behind the label. The shade follows a new theme
// or colour as long as the label still shows the word; whatever else is put
// into the label later is left alone.
class TOLVARNOTEGUI_EXPORT ZStateText : public QObject
{
    Q_OBJECT
public:
    // Shows text (escaped) in the label; fontStyle is put before the colour
    // in the font element's style ("FONT-SIZE: 12pt;").
    static void show(QLabel* label, const QString& text, bool good, const QString& fontStyle = QString());
    // The rich text show() puts into a label standing on ground.
    static QString html(const QString& text, bool good, const QString& fontStyle, const QColor& ground);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ZStateText(QLabel* label);
    void update();

    QLabel* m_label;
    QString m_text;
    QString m_fontStyle;
    bool m_good = true;
    // What update() last put into the label.
    QString m_shown;
};

#endif
