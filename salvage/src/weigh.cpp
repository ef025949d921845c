#include "qaw/salvage/weigh.h"

namespace qaw::salvage {

Weighing weigh(const Result &salvaged, const Yield &own, const Yield &image) {
    if (!salvaged) return {false, "salvage recovers nothing: " + salvaged.error().reason};
    const Report &report = salvaged->report;
    const std::string noMore =
        "salvage recovers no more than the module reads (" + describe(report) + ")";
    // Salvage took the texts where the module takes them: its image is the same document.
    if (!report.damaged()) return {false, noMore};
    if (judge(salvaged->image, image.read).kind != host::Verdict::Document) {
        return {false, "the salvaged image does not read"};
    }
    const std::uint64_t ownCharacters = own.read.end == ReadEnd::Ended ? own.characters : 0;
    // Entries mended from one another put texts where the module's own read misplaces them:
    // that read is no measure then.
    if (image.characters > ownCharacters || (report.recordsMended != 0 && image.characters > 0)) {
        return {true, {}};
    }
    return {false, noMore};
}

}  // namespace qaw::salvage
