/*
 * Exports symbols when ZCSBOX_LIBRARY is defined and imports them otherwise.
 */
#ifndef ZCSBOX_GLOBAL_H
#define ZCSBOX_GLOBAL_H

#include <QtGlobal>

#if defined(ZCSBOX_LIBRARY)
#define ZCSBOX_EXPORT Q_DECL_EXPORT
#else
#define ZCSBOX_EXPORT Q_DECL_IMPORT
#endif

#endif
