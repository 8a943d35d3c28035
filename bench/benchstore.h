#ifndef BENCHSTORE_H
#define BENCHSTORE_H

#include <QRandomGenerator>
#include <QString>
#include <QTextStream>

// The generated stores the benchmarks measure on.

// An HTML note body of 2-20 KB of common words, headed "Note <index>".
QString bodyText(QRandomGenerator& rng, int index);

// Builds a store through the store's own operations: 1000 categories, 100
// tags, `notes` notes (every firstCategoryEvery-th of them in the first
// category, the others spread over the rest), each with an HTML body of
// 2-20 KB and one or two tags. Progress and failures go to out.
bool generateStore(const QString& file, int notes, QTextStream& out, int firstCategoryEvery = 10);

// Peak resident memory of this process's own address space, in KB (VmHWM).
// Unlike getrusage's ru_maxrss, which a child started by fork and exec
// inherits from its parent, it counts only what this program touched.
long peakResidentKb();

#endif
