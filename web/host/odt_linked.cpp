// The ODT part links the back end in: its table is the one libqawodt.so exports elsewhere.
#include <string>

#include "../../render/src/odt_back_end.h"

extern "C" const qaw::render::OdtBackEnd qaw_odt_back_end;

namespace qaw::render {

const BackEnd &odtBackEnd() {
    static const BackEnd linked = &qaw_odt_back_end;
    return linked;
}

}  // namespace qaw::render
