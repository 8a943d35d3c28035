#ifndef ZINSERTBYSEQ_H
#define ZINSERTBYSEQ_H

#include <QList>

// Position rule shared by the nodes of the category and tag trees: 0
// appends, a negative value puts the entry first, 1..n-1 inserts there, n or
// more appends.
template <typename T>
void insertBySeq(QList<T*>& list, T* value, int seq)
{
    if (seq == 0 || seq >= list.size())
        list.append(value);
    else if (seq < 0)
        list.prepend(value);
    else
        list.insert(seq, value);
}

#endif
