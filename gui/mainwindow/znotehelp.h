#ifndef ZNOTEHELP_H
#define ZNOTEHELP_H

#include "tolvarnotegui_global.h"

#include <QObject>
#include <QUrl>

class QAction;

// The Help menu: the local help document, the product wiki and the feedback
// form in centre tabs, the product web site in the system browser, and the
// about window. Keeps nothing of what it opens.
class TOLVARNOTEGUI_EXPORT ZNoteHelp : public QObject
{
    Q_OBJECT
public:
    explicit ZNoteHelp(QObject* parent = nullptr);

    void init();
    QList<QAction*> actions() const;

    // Where the Help entries lead for a language: the help document (the
    // language's, else the English one; empty when neither exists), and the
    // wiki and web site (Chinese for a language beginning "zh_").
    static QString helpDocument(const QString& language);
    static QUrl wikiUrl(const QString& language);
    static QUrl websiteUrl(const QString& language);

public slots:
    void onOpenHelpView();
    void onOpenWiki();
    void onOpenWebsite();
    void onOpenFeedback();
    void onOpenAboutDialog();

private:
    void addCenterTab(QWidget* page, const QString& name, const char* icon);

    QAction* m_help = nullptr;
    QAction* m_wiki = nullptr;
    QAction* m_website = nullptr;
    QAction* m_feedback = nullptr;
    QAction* m_about = nullptr;
};

#endif
