#ifndef ZPDFEXPORT_H
#define ZPDFEXPORT_H

#include "tolvareditor_global.h"

#include <QString>

#include <functional>

class QPrinter;

// Exports a document as a PDF file written whole. The printer writes into a
// temporary folder; the file takes the target's place only when the PDF came
// complete (up to its end-of-file marker) and is on disk. A failed export
// leaves the target as it was, logs why and gives false; the caller tells
// the user.
class TOLVAREDITOR_EXPORT ZPdfExport
{
public:
    static bool write(const QString& target, const std::function<void(QPrinter*)>& print);
};

#endif
