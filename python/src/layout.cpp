#include "layout.h"

#include <array>

#include "qaw/file_layout.h"
#include "qaw/host/fd_io.h"

namespace qaw::python {
namespace {

// Exactly count bytes from offset, or false.
bool readAt(int fd, std::uint64_t offset, unsigned char *into, std::size_t count) {
    std::size_t got = 0;
    return host::readFully(fd, {into, count}, got, offset) == 0 && got == count;
}

std::int16_t signed16(const unsigned char *at) {
    return static_cast<std::int16_t>(qawRead16(at));
}

}  // namespace

std::optional<Layout> readLayout(const Source &source) {
    std::array<unsigned char, QAW_HEADER_SIZE> header{};
    if (!readAt(source.fd(), 0, header.data(), header.size())) return std::nullopt;
    std::array<unsigned char, QAW_LAYOUT_AREA_SIZE> area{};
    if (!readAt(source.fd(), qawLayoutStart(header.data()), area.data(), area.size())) {
        return std::nullopt;
    }
    Layout layout;
    layout.rawPageWidth = signed16(&area[QAW_LAYOUT_PAGE_WIDTH]);
    layout.rawLeftMargin = signed16(&area[QAW_LAYOUT_LEFT_MARGIN]);
    layout.rawRightMargin = signed16(&area[QAW_LAYOUT_RIGHT_MARGIN]);
    layout.scale = signed16(&area[QAW_LAYOUT_SCALE]);
    layout.pageWidth = qawScaledColumns(layout.rawPageWidth, layout.scale);
    layout.leftMargin = qawScaledColumns(layout.rawLeftMargin, layout.scale);
    layout.rightMargin = qawScaledColumns(layout.rawRightMargin, layout.scale);
    layout.startRecord = signed16(&area[QAW_LAYOUT_START_RECORD]);
    layout.recordCount = qawRead32(&area[QAW_LAYOUT_RECORD_COUNT]);
    return layout;
}

}  // namespace qaw::python
