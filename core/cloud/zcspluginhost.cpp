/*
 * Defines the virtual destructor that a derived host's destructor calls.
 */
#include "zcspluginhost.h"

ZcsPluginHost::~ZcsPluginHost() = default;
