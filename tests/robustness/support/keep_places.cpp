/*
 * Reads a document through the module's exported functions, carrying the stream position across
 * each stop inside the saved state.
 */
#include "keep_places.h"

#include <cstdint>

#include "qaw/host_records.h"

namespace qaw::test {

bool readKeepingPlaces(const ModuleExports &api, StreamBlock *stream, ProcBlock *proc,
                       const bool &ended) {
    while (api.VwStreamRead(stream, proc) == 0) {
        // Set by a host routine during the read above, hence the reference parameter.
        if (ended) return true;
        std::uint8_t save[QAW_SAVE_DATA_SIZE];
        std::uint32_t position = 0;
        api.VwStreamTell(stream, &position);
        api.VwGetData(save, proc);
        qawSetResumePosition(save, position);
        api.VwSetData(save, proc);
        if (api.VwStreamSeek(stream, proc) != 0) return false;
    }
    return false;
}

}  // namespace qaw::test
