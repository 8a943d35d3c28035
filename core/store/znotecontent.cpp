/*
 * Holds a body text and a load flag side by side; setting the text does not touch the flag.
 */
#include "znotecontent.h"

ZNoteContent::ZNoteContent(QObject* parent)
    : QObject(parent)
{
}

void ZNoteContent::setLoadFlag(bool flag) { m_loadFlag = flag; }
bool ZNoteContent::getLoadFlag() const { return m_loadFlag; }

void ZNoteContent::setContent(const QString& value)
{
    m_content = value.isEmpty() ? QString() : value;
}

QString ZNoteContent::getContent() const { return m_content; }
