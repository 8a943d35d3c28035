/*
 * Marks the library's symbols as exported while it is being built and imported elsewhere.
 */
#ifndef ZCSBAIDU_GLOBAL_H
#define ZCSBAIDU_GLOBAL_H

#include <QtGlobal>

#if defined(ZCSBAIDU_LIBRARY)
#define ZCSBAIDU_EXPORT Q_DECL_EXPORT
#else
#define ZCSBAIDU_EXPORT Q_DECL_IMPORT
#endif

#endif
