#ifndef ZUSERDATA_H
#define ZUSERDATA_H

#include "zthing.h"

// A thing with every ZThing default; part of the library's interface.
class TOLVARNOTECORE_EXPORT ZUserData : public ZThing
{
    Q_OBJECT
public:
    ZUserData();
};

#endif
