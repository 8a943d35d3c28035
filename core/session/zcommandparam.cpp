/*
 * Defines the constructor and destructor, both with default behaviour.
 */
#include "zcommandparam.h"

ZCommandParam::ZCommandParam() = default;

ZCommandParam::~ZCommandParam() = default;
