/*
 * Feeds item views from a plain list of tag pointers and writes their edits back through the tags
 * and their stores. data and setData look the tag up with tagAt, so the single row that stands in
 * for an empty list gives empty data and takes no edit. An edit is put on the tag first and then
 * saved; if the save fails, the former value returns and the user is told. Adding and deleting go
 * to the store first, and the list changes inside a model reset once the store has agreed.
 */
#include "ztaglistmodel.h"

#include "zappsettings.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetag.h"
#include "zpinyin.h"
#include "zwritefailure.h"

#include <QIcon>

ZTagListModel::ZTagListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    zRegisterGuiMetaTypes();
    updateReplaceFont();
}

// Reads both settings anew and signals nothing, so views show the new labels when they next ask
// for the text. Empty pieces of the comma list are dropped: "A,,B" gives two entries.
void ZTagListModel::updateReplaceFont()
{
    m_fonts = ZFontReplacement(ZAppSettings::getQuickValue(QStringLiteral("app.replacefontlist"))
                                   .toString()
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts),
                               ZAppSettings::getQuickValue(QStringLiteral("app.replacefont")).toString());
}

void ZTagListModel::setList(QList<ZNoteTag*>& list)
{
    beginResetModel();
    // Copies the pointers, not the tags, so later changes to the caller's list do not show here.
    m_tags = list;
    endResetModel();
}

void ZTagListModel::removeTag(ZNoteTag* tag)
{
    // Leaving early spares the views a reset, which would cost them their selection for nothing.
    if (!m_tags.contains(tag))
        return;
    beginResetModel();
    m_tags.removeAll(tag);
    endResetModel();
}

int ZTagListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no rows because the list is flat. An empty list still reports one row,
    // while three tags give three.
    return parent.isValid() ? 0 : qMax(1, m_tags.size());
}

int ZTagListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

Qt::ItemFlags ZTagListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
           | Qt::ItemIsEnabled;
}

ZNoteTag* ZTagListModel::tagAt(const QModelIndex& index) const
{
    // The blank row of an empty list ends here: its row 0 is not below size 0, so callers get
    // null.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_tags.size())
        return nullptr;
    return m_tags.at(index.row());
}

QString ZTagListModel::displayText(ZNoteTag* tag) const
{
    return m_fonts.label(tag->getStyle(QStringLiteral("tag_display_style")), tag->getName(), m_showNoteNum,
                         tag->getNoteNum());
}

QString ZTagListModel::sortKey(ZNoteTag* tag) const
{
    const QString name = tag->getName();
    // A name that opens with a character from U+4E00 to U+9FA5 sorts under what get_pinyin
    // returns, or under an empty key if that is null. Other names are their own key.
    if (!name.isEmpty() && name.at(0).unicode() >= 0x4E00 && name.at(0).unicode() <= 0x9FA5) {
        const QByteArray bytes = name.toUtf8();
        const char* initial = get_pinyin(bytes.constData());
        return initial ? QString::fromLatin1(initial) : QString();
    }
    return name;
}

QVariant ZTagListModel::data(const QModelIndex& index, int role) const
{
    ZNoteTag* tag = tagAt(index);
    if (!tag)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(tag);
    case Qt::DecorationRole:
        return QIcon(tag->getIcon());
    case Qt::EditRole:
        return tag->getName();
    case ZItemRole:
        return QVariant::fromValue(tag);
    case ZNameRole:
        return sortKey(tag);
    case 137:
        return tag->getSeq();
    case ZNoteNumRole:
        return tag->getNoteNum();
    case ZDisplayStyleRole:
        return tag->getStyle(QStringLiteral("tag_display_style"));
    default:
        return QVariant();
    }
}

bool ZTagListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ZNoteTag* tag = tagAt(index);
    if (!tag)
        return false;
    if (role == Qt::EditRole) {
        // save writes what the tag holds, so the new name must be set before it and the old one
        // kept for a failure.
        const QString previous = tag->getName();
        tag->setName(value.toString());
        if (!tag->save()) {
            tag->setName(previous);
            emit dataChanged(index, index);
            ZWriteFailure::tell(nullptr, tr("Rename"), tr("\"%1\" could not be renamed.").arg(previous));
            return false;
        }
        return true;
    }
    if (role == ZDisplayStyleRole) {
        const QString style = value.toString();
        // An empty style changes nothing and still counts as success.
        if (!style.isEmpty()) {
            const QString previous = tag->getStyleValues();
            tag->setStyle(QStringLiteral("tag_display_style"), style);
            if (!tag->save()) {
                // The whole style text goes back, not just this one key; a tag that had none gets
                // an empty object.
                tag->setStyleValues(previous.isEmpty() ? QStringLiteral("{}") : previous);
                emit dataChanged(index, index);
                ZWriteFailure::tell(nullptr, tr("Style"),
                                    tr("The style of \"%1\" could not be saved.").arg(tag->getName()));
                return false;
            }
        }
        return true;
    }
    return false;
}

bool ZTagListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    ZNoteTag* owner = tagAt(parent);
    // The store comes from the parent's tag, else from setCurrStore, else from the session's
    // default. With none of them nothing is created.
    ZNoteStore* store = owner ? owner->getStore() : m_store;
    if (!store)
        store = ZNoteSession::getInstance()->defaultStore;
    if (!store)
        return false;
    Q_UNUSED(row);
    Q_UNUSED(count);
    // One tag is made whatever row and count say, and it goes to the top. Until the store has
    // saved it, this method owns it and must delete it on failure.
    ZNoteTag* tag = new ZNoteTag;
    tag->setName(tr("New Tag"));
    tag->setDesc(QString());
    tag->setFlag(0);
    tag->setStore(store);
    if (!store->saveTag(tag)) {
        delete tag;
        return false;
    }
    // The empty list shows one blank row: the new tag replaces it.
    beginResetModel();
    m_tags.prepend(tag);
    endResetModel();
    return true;
}

bool ZTagListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    Q_UNUSED(count);
    Q_UNUSED(parent);
    // This also turns away the blank row of an empty list.
    if (row < 0 || row >= m_tags.size())
        return false;
    ZNoteTag* tag = m_tags.at(row);
    // A tag without a store just leaves the list.
    if (tag && tag->getStore()) {
        const QString name = tag->getName();
        if (!tag->getStore()->deleteTag(tag)) {
            // The row stays: the store still holds the tag.
            ZWriteFailure::tell(nullptr, tr("Delete"), tr("\"%1\" could not be deleted.").arg(name));
            return false;
        }
    }
    beginResetModel();
    // Compares pointer values and does not read the tag, which deleteTag has already handled.
    m_tags.removeAll(tag);
    endResetModel();
    return true;
}
