#ifndef ENTRYBOUND_H
#define ENTRYBOUND_H

#include "archive.h"

// While alive, archive entries read into memory are bounded to bytes (a
// small bound, so that a test's archive can exceed it cheaply); the usual
// bound comes back however the test ends.
class EntryBound
{
public:
    explicit EntryBound(qint64 bytes) { kavlo::Archive::setMaxEntrySize(bytes); }
    ~EntryBound() { kavlo::Archive::setMaxEntrySize(kavlo::Archive::kDefaultMaxEntrySize); }
    EntryBound(const EntryBound&) = delete;
    EntryBound& operator=(const EntryBound&) = delete;
};

#endif
