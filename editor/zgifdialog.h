#ifndef ZGIFDIALOG_H
#define ZGIFDIALOG_H

#include "tolvareditor_global.h"

#include <QDialog>
#include <QModelIndex>

class QMouseEvent;
class QWebView;
class ZGifDelegate;
class ZTableView;
class ZTextModel;

// A grid of the pictures below assets/emoticon of the application folder,
// with a live preview of the current one. The chosen picture is handed back
// as its path below the assets folder, such as "/emoticon/face/smile.gif".
class TOLVAREDITOR_EXPORT ZGifDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZGifDialog(QWidget* parent = nullptr);

    ZTableView* view() const { return m_view; }
    QWebView* preview() const { return m_preview; }
    ZTextModel* model() const { return m_model; }
    // The chosen picture; empty while none is.
    QString value;

    // Picture files below the folder (.png, .jpg, .jpeg, .gif, case as
    // written), folders at their place in the listing, each as its absolute
    // path with "<application folder>/assets" taken out.
    static QStringList pictureList(const QString& folder);

signals:
    void saveEvent(const QString& value);

public slots:
    void onOK();
    void onCancel();
    void onIconDoubleClicked(QMouseEvent* event);
    void onTableChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    ZTableView* m_view = nullptr;
    QWebView* m_preview = nullptr;
    ZTextModel* m_model = nullptr;
    ZGifDelegate* m_delegate = nullptr;
};

#endif
