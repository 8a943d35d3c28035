#ifndef ZLABELSTATUS_H
#define ZLABELSTATUS_H

#include "tolvarnotegui_global.h"

#include <QColor>
#include <QGroupBox>

class QLabel;
class QMovie;

// A status box of the main window's status bar: a picture (a still icon or
// the sync animation) beside one line of rich text, on a transparent
// background. A double click asks for the details.
class TOLVARNOTEGUI_EXPORT ZLabelStatus : public QGroupBox
{
    Q_OBJECT
public:
    explicit ZLabelStatus(QWidget* parent = nullptr);
    ~ZLabelStatus() override;

    // In a box of bounded width a text that does not fit is cut with an
    // ellipsis and shown whole as the box's tool tip; text() gives it whole.
    void setText(const QString& text);
    QString text() const;
    void setTextFormat(Qt::TextFormat format);
    // Level 1 runs the animation, 2 shows the "sync" icon, anything else
    // the "badsync" icon; then the text is shown.
    void showSyncStatus(const QString& text, int level);
    // leadHtml (rich text) followed by a state told as good (green) or not
    // (red), in a shade that reads on the ground the box stands on; a new
    // theme or colour shades it anew. An empty state shows leadHtml alone.
    void setStateText(const QString& leadHtml, const QString& state, bool good);
    // The colour painted behind the box (the box itself is transparent).
    QColor ground() const;
    // leadHtml, a gap and the state, escaped, in its colour for the ground.
    static QString stateHtml(const QString& leadHtml, const QString& state, bool good, const QColor& ground);

    QLabel* iconLabel() const { return m_iconLabel; }
    QLabel* textLabel() const { return m_textLabel; }
    QMovie* syncMovie() const { return m_syncMovie; }

signals:
    void showDetail();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitText();
    void setTip(const QString& tip);

    QString m_text;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QMovie* m_syncMovie = nullptr;
    // The parts of a state line, kept to shade it again.
    QString m_lead;
    QString m_state;
    bool m_good = false;
    bool m_hasState = false;
};

#endif
