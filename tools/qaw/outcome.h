// What became of one file: the words check, convert, the report and `qaw report` share.
// Every outcome and verdict has its word here and only here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qaw/salvage/salvage.h"

namespace qaw::tool {

// What a file is, as the module sees it.
enum class Verdict : std::uint8_t {
    Document,      // it opens and reads to its end
    Damaged,       // it begins as the format but the module refuses it or a read fails
    NotADocument,  // not the format at all
    Unreadable,    // not a readable regular file (missing, a directory, a FIFO, no permission)
};

// What a conversion did with one input.
enum class Outcome : std::uint8_t {
    Converted,  // the output is whole and in place
    Salvaged,   // damaged, and the output holds what salvage recovered (--salvage)
    Failed,     // nothing was written for it; the reason says why
};

std::string_view verdictWord(Verdict verdict);
std::string_view outcomeWord(Outcome outcome);
std::optional<Outcome> parseOutcome(std::string_view word);
// Every outcome, in the order summaries list them.
std::vector<Outcome> allOutcomes();

// The result for one file. Warnings do not stop a conversion (unless --strict); each one
// reaches standard error and the report.
struct FileResult {
    Outcome outcome = Outcome::Failed;
    Verdict verdict = Verdict::Unreadable;
    std::string reason;                 // empty when converted
    std::vector<std::string> warnings;  // one line each
    std::uint64_t inputBytes = 0;
    std::optional<salvage::Report> salvage;  // salvaged: what was recovered
};

}  // namespace qaw::tool
