/*
 * Tallies finished inputs by outcome and builds the closing line of a batch. count takes one
 * result at a time, and summaryOf only reads the tallies.
 */
#include "convert_totals.h"

namespace qaw::tool {

void Totals::count(const FileResult &result) {
    switch (result.outcome) {
        case Outcome::Converted:
            ++converted;
            break;
        case Outcome::Salvaged:
            ++salvaged;
            break;
        case Outcome::Failed:
            ++failed;
            break;
        // Does not raise skipped, which has to be added to elsewhere.
        case Outcome::Skipped:
            break;
    }
    // Overlaps the outcome counts, so summaryOf leaves warned out of its subtraction.
    if (!result.warnings.empty()) ++warned;
}

std::string summaryOf(const Totals &totals, std::size_t total) {
    std::string summary = "converted " + std::to_string(totals.converted) + " of " +
                          std::to_string(total) + "; " + std::to_string(totals.failed) + " failed";
    if (totals.salvaged > 0) summary += "; " + std::to_string(totals.salvaged) + " salvaged";
    if (totals.warned > 0) summary += "; " + std::to_string(totals.warned) + " with warnings";
    if (totals.skipped > 0) {
        summary += "; " + std::to_string(totals.skipped) + " already converted (--resume)";
    }
    if (totals.notDocuments > 0) {
        summary += "; " + std::to_string(totals.notDocuments) + " skipped (not documents)";
    }
    // Unsigned: the four counts must not exceed total, or this wraps. With 3 converted and 1
    // failed of 5, 1 is left.
    const std::size_t left =
        total - totals.converted - totals.salvaged - totals.failed - totals.skipped;
    if (left > 0) summary += "; " + std::to_string(left) + " not converted";
    return summary;
}

}  // namespace qaw::tool
