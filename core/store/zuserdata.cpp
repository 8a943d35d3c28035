#include "zuserdata.h"

ZUserData::ZUserData() = default;
