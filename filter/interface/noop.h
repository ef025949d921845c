// The shared no-op routine, default of every output routine.
#pragma once

#include "qaw/filter.h"

namespace qaw {

inline VwRoutine noopRoutine() {
    return &VwDoSpecial;
}

}  // namespace qaw
