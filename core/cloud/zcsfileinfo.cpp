/*
 * The parent argument is ignored: the base always gets nullptr.
 */
#include "zcsfileinfo.h"

ZcsFileInfo::ZcsFileInfo(QObject*) : QObject(nullptr) {}
