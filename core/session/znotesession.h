#ifndef ZNOTESESSION_H
#define ZNOTESESSION_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QScriptEngine;
class QScriptValue;
class QTimer;
class ZNote;
class ZNoteCategory;
class ZNoteStore;
class ZNoteTag;
class ZTagItem;
class ZZipEngineHandler;

// The process-wide session: the open stores, the current selection, the one
// script engine and the statistics timer.
class TOLVARNOTECORE_EXPORT ZNoteSession : public QObject
{
    Q_OBJECT
public:
    static ZNoteSession* getInstance();
    ~ZNoteSession() override;

    void initSession();

    // Opens the stores listed in Settings.ini, the default store first. A
    // default store in use elsewhere stays the default in the settings.
    void loadConfig();
    // An open store by opening path or store name, an open store by root id,
    // or the store of a database file (an old single-file store is moved into
    // its folder first); null when none. A database whose root id an open
    // store has already (a copy of that store) is refused: storeRefused; so
    // is one another program holds: storeInUse. Only regular files open;
    // a file that cannot be a store is told by storeNotOpened.
    ZNoteStore* loadStore(const QString& key);
    // The open store whose root id, else whose store name, is the key; never
    // opens a store and emits nothing.
    ZNoteStore* findOpenStore(const QString& key) const;
    ZNoteStore* createStore(const QString& path);
    bool closeStore(ZNoteStore* store);
    // The store, about to close, gives its place to the next store made or
    // opened from its file (the cloud's store taken into its folder): that
    // store stands where it stood in the store list, in the list of
    // Settings.ini and as the default store. Until then the settings keep
    // naming its file.
    void keepPlaceOf(ZNoteStore* store);
    // No store came into the place kept for file: the place goes as the
    // close would have left it.
    void dropKeptPlace(const QString& file);
    void setDefaultStore(ZNoteStore* store);
    // The name the window shows for an open store: its root's name, with its
    // folder's name after it when a store before it in the list shows that
    // name too (the store set aside beside the cloud's store of its name),
    // so that no two stores show alike.
    QString shownStoreName(ZNoteStore* store) const;
    void saveStatDatas(ZNoteStore* store);

    ZNoteStore* getCurrStore() const { return m_currStore; }
    ZNoteCategory* getCurrCategory() const;
    ZNoteTag* getCurrTag() const;
    ZNote* getCurrNote() const;
    ZTagItem* getCurrTagItem() const;

    void setCurrNote(ZNote* note);
    void setCurrTag(ZNoteTag* tag);
    void setCurrCategory(ZNoteCategory* category);
    void setCurrTagItem(ZTagItem* item);
    void notifyTagSelected(ZNoteTag* tag);

    QScriptEngine* getScriptEngine() const { return m_scriptEngine; }

    bool isUserLogined() const { return loginFlag > 0; }
    // The user of the current sign-in attempt, else the remembered one.
    QString getCurrUserName() const;
    // The encoded password of the current sign-in (held in memory only),
    // else the remembered one.
    QString getCurrPassword() const;
    // Set by every sign-in attempt before the account check.
    void setCurrUser(const QString& name, const QString& encodedPassword);
    // Forgets the password held in memory (a failed check, a sign-out).
    void forgetCurrPassword();

    // Written by the account code: 1 after sign-in, 0 after sign-out.
    int loginFlag = 0;
    ZNoteStore* defaultStore = nullptr;
    // Every store opened through the session, in opening order (a store
    // that took a kept place stands where the store before it stood).
    QList<ZNoteStore*> storeList;
    // Each open store under the path it was opened from and its store name.
    QMap<QString, ZNoteStore*> storeMap;

signals:
    void storeChanged(ZNoteStore* pre, ZNoteStore* current);
    void storeLoaded(ZNoteStore* store);
    void storeClosed(ZNoteStore* store);
    void categoryChanged(ZNoteCategory* category);
    void tagChanged(ZNoteTag* tag);
    void tagSelected(ZNoteTag* tag);
    void tagItemChanged(ZTagItem* item);
    // The database at file was not opened: its root id is that of the open
    // store twin, which would hide it.
    void storeRefused(const QString& file, ZNoteStore* twin);
    // The store file was not opened: another program has it open for
    // writing; holder names that program, its process and host.
    void storeInUse(const QString& file, const QString& holder);
    // The store file was not opened for a reason the user can mend: it is
    // no store database (an old single-file store is checked before it is
    // moved), or its folder's lock file cannot be used.
    void storeNotOpened(const QString& file, const QString& reason);

public slots:
    void saveAllStatDatas();
    void userLogin() {}
    void userLogout() {}

private:
    ZNoteSession();
    // The script global "tolvarnotestore", made when missing.
    QScriptValue storeGlobal();
    void publishStore(const QString& name, ZNoteStore* store);
    void forgetPublishedStore(const QString& name);
    void registerStore(ZNoteStore* store, const QString& key);
    void forgetSelectionOf(ZNoteStore* store);
    ZNoteStore* openStoreWithRootId(const QString& rootId) const;

    ZNoteStore* m_currStore = nullptr;
    // Guarded: a note, category, tag or item may go by any road (deleted,
    // released with its store, an edit discarded) and the session never
    // names one that went.
    QPointer<ZNoteCategory> m_currCategory;
    QPointer<ZNoteTag> m_currTag;
    QPointer<ZNote> m_currNote;
    QPointer<ZTagItem> m_currTagItem;
    QString m_currUserName;
    QString m_currPassword;
    QTimer* m_statTimer = nullptr;
    QScriptEngine* m_scriptEngine = nullptr;
    ZZipEngineHandler* m_zipHandler = nullptr;
    // What held the store the last loadStore found in use elsewhere.
    QString m_inUseHolder;
    // While loadConfig opens stores in place of a default store in use
    // elsewhere: the setting keeps naming that store.
    bool m_keepDefaultSetting = false;
    // The place keepPlaceOf keeps: the store file, and once that store has
    // closed, where it stood and whether it was the default store.
    struct KeptPlace {
        QString file;
        bool closed = false;
        int index = -1;
        bool wasDefault = false;
    };
    KeptPlace m_keptPlace;
};

#endif
