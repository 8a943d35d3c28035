/*
 * Registers the GUI's pointer types with Qt's meta-type system, once, as static objects are
 * initialised or at an earlier explicit call.
 */
#include "zexactvariant.h"

#include "zcommandparam.h"
#include "zdateitem.h"

#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotetag.h"
#include "znotetemplate.h"
#include "ztabmetadata.h"
#include "ztagitem.h"
#include "zthing.h"

void zRegisterGuiMetaTypes()
{
    // The static's initialiser runs a single time, even with several threads calling; later calls
    // find it done.
    static const bool done = [] {
        // Qt needs the full class definitions to recognise pointers to QObject classes, hence the
        // includes above.
        qRegisterMetaType<ZThing*>("ZThing*");
        qRegisterMetaType<ZNote*>("ZNote*");
        qRegisterMetaType<ZNoteCategory*>("ZNoteCategory*");
        qRegisterMetaType<ZNoteTag*>("ZNoteTag*");
        qRegisterMetaType<ZTagItem*>("ZTagItem*");
        qRegisterMetaType<ZNoteStore*>("ZNoteStore*");
        qRegisterMetaType<ZNoteTemplate*>("ZNoteTemplate*");
        qRegisterMetaType<ZCommandParam*>("ZCommandParam*");
        qRegisterMetaType<ZTabMetaData*>("ZTabMetaData*");
        qRegisterMetaType<ZDateItem*>("ZDateItem*");
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
// Constructing this object at load time makes the call.
struct RegisterOnLoad {
    RegisterOnLoad() { zRegisterGuiMetaTypes(); }
} registerOnLoad;
}
