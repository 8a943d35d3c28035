#include "znotetemplate.h"

ZNoteTemplate::ZNoteTemplate(QObject* parent) : QObject(parent) {}
