/*
 * Implements the labels, colours and refusal message shared by the store trees.
 */
#include "zstoretreemodel.h"

#include "zwritefailure.h"

ZStoreTreeModel::ZStoreTreeModel(bool showNoteNum, QObject* parent)
    : QAbstractItemModel(parent), m_showNoteNum(showNoteNum)
{
}

// No signal is sent, so rows already drawn keep their old fonts until a view reads them again.
void ZStoreTreeModel::updateReplaceFont() { m_fonts = ZFontReplacement::fromSettings(); }

int ZStoreTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ZStoreTreeModel::headerData(int, Qt::Orientation, int) const { return QVariant(); }

QString ZStoreTreeModel::label(const QString& style, const QString& name, int noteNum) const
{
    return m_fonts.label(style, name, m_showNoteNum, noteNum);
}

QColor ZStoreTreeModel::rowBackground(const QModelIndex& index)
{
    // Row 0 gets the second colour, row 1 the first. The row counts within its parent, so the
    // alternation starts over under each parent.
    return index.row() % 2 == 1 ? QColor(QStringLiteral("#338811")) : QColor(QStringLiteral("#668899"));
}

void ZStoreTreeModel::tellEditRefused(const QModelIndex& index, int role, const QString& name)
{
    // Makes views read the row again, dropping the text the user typed.
    emit dataChanged(index, index);
    // metaObject() is virtual, so the texts are translated in the context of the derived model,
    // not of this base class.
    const auto text = [this](const char* source) { return metaObject()->tr(source, nullptr); };
    ZWriteFailure::tell(nullptr, role == Qt::EditRole ? text("Rename") : text("Style"),
                        role == Qt::EditRole ? text("\"%1\" could not be renamed.").arg(name)
                                             : text("The style of \"%1\" could not be saved.").arg(name));
}
