// The descriptor's whole reads and writes are the host kit's; the back ends and qaw name
// them here as well.
#pragma once

#include "qaw/host/fd_io.h"

namespace qaw::render {

using host::kToTheEnd;
using host::readAll;
using host::writeAll;

}  // namespace qaw::render
