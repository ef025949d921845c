// The code page's characters for the page's writers: the DOS page alone, from the table
// the build made with iconv, as qaw's default page gives them.
#include <algorithm>

#include "../../render/src/code_page_points.h"
#include "ibm437_table.h"

namespace qaw::render {

PointsResult codePoints(const std::string &name) {
    if (name != kDefaultCodePage) return "unknown code page '" + name + "'";
    CodePoints points;
    std::copy(std::begin(kIbm437), std::end(kIbm437), points.begin());
    return points;
}

}  // namespace qaw::render
