// What became of one file: the words check, convert, the report and `qaw report` share.
// Every outcome has its word here and only here (the verdicts', the kit's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qaw/host/failure.h"
#include "qaw/salvage/salvage.h"

namespace qaw::tool {

// What a file is: the kit's verdict, with its words.
using host::Verdict;
using host::verdictWord;

// What a conversion did with one input.
enum class Outcome : std::uint8_t {
    Converted,  // the output is whole and in place
    Salvaged,   // damaged, and the output holds what salvage recovered (--salvage)
    Failed,     // nothing was written for it; the reason says why
    Skipped,    // found under a directory (-r) and not a document; the reason says why
};

// What a salvaged output holds.
enum class SalvagedFrom : std::uint8_t {
    Salvage,  // the image salvage rebuilt, which yields more than the module's own read
    Module,   // the module's own read of the damaged document, as salvage recovers no more
};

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
    std::optional<salvage::Report> salvage;  // salvaged: what salvage recovers
    SalvagedFrom salvagedFrom = SalvagedFrom::Salvage;
    // Damaged and refused, where --salvage recovers more: standard error says so. The report
    // keeps the judge's reason alone, as check and every other host give it.
    bool salvageable = false;
};

// The line a salvaged result gives on standard error: which read was written, and the figures.
std::string salvagedSentence(const FileResult &result);

}  // namespace qaw::tool
