/*
 * Describes a tree node that scripts and views can reach through Qt's properties and invokable
 * methods. A node is filled through its setters, tied to a store with setStore(), and hung into
 * the tree with addChild() on its parent; save() and the fetch methods then go through that store.
 * The parent, child and store links are plain pointers that nothing here clears when their target
 * is deleted.
 */
#ifndef ZNOTECATEGORY_H
#define ZNOTECATEGORY_H

#include "tolvarnotecore_global.h"
#include "zthing.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

class ZNote;
class ZNoteStore;

// Flag bits of a category.
enum ZCategoryFlag {
    // Sends fetchNoteList() and fetchSubCategorys() to the session's stores instead of the node's
    // own. The flags are single bits and combine: a locked root is 2 | 8 = 10.
    ZCATEGORY_VIRTUAL = 1,
    ZCATEGORY_ROOT = 2,
    ZCATEGORY_LINK = 4,
    ZCATEGORY_LOCKED = 8,
    ZCATEGORY_TRASH = 16
};

// A node of a store's category tree. The store owns category objects; the
// child list only points at them.
class TOLVARNOTECORE_EXPORT ZNoteCategory : public ZThing
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ getUid WRITE setUid)
    Q_PROPERTY(QString parentUid READ getParentUid WRITE setParentUid)
    Q_PROPERTY(QString name READ getName WRITE setName)
    Q_PROPERTY(QString icon READ getIcon WRITE setIcon)
    Q_PROPERTY(QString desc READ getDesc WRITE setDesc)
    Q_PROPERTY(QString passwd READ getPasswd WRITE setPasswd)
    Q_PROPERTY(int flag READ getFlag WRITE setFlag)
    Q_PROPERTY(uint noteNum READ getNoteNumU WRITE setNoteNumU)

public:
    ZNoteCategory();
    // The source is not const because the getters it is read with are not const either.
    ZNoteCategory& operator=(ZNoteCategory& other);

    Q_INVOKABLE QString getUid() override;
    Q_INVOKABLE void setUid(const QString& value) override;
    Q_INVOKABLE QString getName() override;
    Q_INVOKABLE void setName(const QString& value) override;
    Q_INVOKABLE QString getIcon() override;
    Q_INVOKABLE void setIcon(const QString& value) override;

    Q_INVOKABLE QString getIconDirect();
    Q_INVOKABLE void setDefaultIcon(const QString& value);
    Q_INVOKABLE QString getParentUid();
    Q_INVOKABLE void setParentUid(const QString& value);
    Q_INVOKABLE QString getDesc();
    Q_INVOKABLE void setDesc(const QString& value);
    Q_INVOKABLE QString getPasswd();
    Q_INVOKABLE void setPasswd(const QString& value);
    Q_INVOKABLE int getFlag();
    Q_INVOKABLE void setFlag(int value);
    Q_INVOKABLE int getNoteNum();
    Q_INVOKABLE void setNoteNum(int num);
    Q_INVOKABLE QString getScript();
    Q_INVOKABLE void setScript(const QString& value);

    Q_INVOKABLE QString getStyleValues();
    Q_INVOKABLE void setStyleValues(const QString& text);
    Q_INVOKABLE QString getStyle(const QString& key);
    Q_INVOKABLE void setStyle(const QString& key, const QString& value);

    Q_INVOKABLE ZNoteCategory* getParentCategory();
    Q_INVOKABLE void setParentCategory(ZNoteCategory* value);
    Q_INVOKABLE uint getChildNum();
    Q_INVOKABLE int childCount();
    Q_INVOKABLE ZNoteCategory* getChild(uint no);
    Q_INVOKABLE QList<ZNoteCategory*> getChildList();
    Q_INVOKABLE void addChild(ZNoteCategory* value, int seq = 0, bool isVirtual = false);
    Q_INVOKABLE void removeChild(ZNoteCategory* value);
    Q_INVOKABLE void clearChild();
    int row();

    // False without a store, as well as when the store reports a failed save.
    [[nodiscard]] Q_INVOKABLE bool save();
    [[nodiscard]] Q_INVOKABLE bool lockNode();
    [[nodiscard]] Q_INVOKABLE bool unlockNote();
    Q_INVOKABLE QList<ZNote*> fetchNoteList();
    // Returns the number of subcategories; 0 for an ordinary category without a store.
    Q_INVOKABLE uint fetchSubCategorys();

    ZNoteStore* getStore() const { return m_store; }
    void setStore(ZNoteStore* store) { m_store = store; }

private:
    // The noteNum property is unsigned while the field is an int, so these two convert for it;
    // other code uses getNoteNum() and setNoteNum().
    uint getNoteNumU() { return uint(m_noteNum); }
    void setNoteNumU(uint num) { m_noteNum = int(num); }

    QString m_uid;
    QString m_parentUid;
    QString m_name;
    QString m_icon;
    QString m_desc;
    int m_flag = 0;
    // Size of the last fetched note list, unless set or copied since; it does not follow later
    // changes by itself.
    int m_noteNum = 0;
    QString m_passwd;
    QString m_script;
    QMap<QString, QVariant> m_style;
    ZNoteStore* m_store = nullptr;
    // Set by the parent's addChild(), except for a virtual child; null at the top of a tree.
    ZNoteCategory* m_parent = nullptr;
    // Change it together with m_childSet: addChild() asks only the set, so a pointer left there
    // alone could not be added again.
    QList<ZNoteCategory*> m_children;
    QSet<ZNoteCategory*> m_childSet; // the same pointers, for membership tests
};

Q_DECLARE_METATYPE(ZNoteCategory*)

#endif
