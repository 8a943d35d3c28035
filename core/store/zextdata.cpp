/*
 * Holds the values of one record, with a style that falls back to a text shared by the whole
 * process while the record's own is empty. setStyle() picks that style out of JSON, whereas
 * setDefaultStyle() keeps its text as given.
 */
#include "zextdata.h"

#include "zjsonparser.h"

namespace {
QString& defaultStyle()
{
    // A static inside the function is built on first use, so it does not depend on the order in
    // which other statics start.
    static QString style;
    return style;
}
}

ZExtData::ZExtData() = default;

QString ZExtData::getUid() { return m_uid; }
void ZExtData::setUid(const QString& value) { m_uid = value; }
QString ZExtData::getName() { return m_name; }
void ZExtData::setName(const QString& value) { m_name = value; }
QString ZExtData::getSrc() const { return m_src; }
void ZExtData::setSrc(const QString& value) { m_src = value; }
QString ZExtData::getDest() const { return m_dest; }
void ZExtData::setDest(const QString& value) { m_dest = value; }
uint ZExtData::getType() const { return m_type; }
void ZExtData::setType(uint value) { m_type = value; }
ZNoteStore* ZExtData::getStore() const { return m_store; }
void ZExtData::setStore(ZNoteStore* store) { m_store = store; }

QString ZExtData::getStyle() const
{
    return m_style.isEmpty() ? defaultStyle() : m_style;
}

QString ZExtData::getStyleDirect() const
{
    return m_style;
}

void ZExtData::setStyle(const QString& value)
{
    bool ok = false;
    const QVariantMap map = ZJsonParser::parse(value, ok).toMap();
    if (!ok)
        return;
    // A missing key gives an invalid variant, which counts as null, so the old style stays.
    const QVariant style = map.value(QStringLiteral("note_title_style"));
    if (style.isNull())
        return;
    m_style = style.toString();
}

void ZExtData::setDefaultStyle(const QString& value)
{
    defaultStyle() = value;
}
