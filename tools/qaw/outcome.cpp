/*
 * Maps outcomes to their words and back through one table, kOutcomes, and words the message for a
 * salvaged file. Because both directions and allOutcomes read that table, a new outcome needs just
 * one entry here, and the entries' order is the order callers list them in.
 */
#include "outcome.h"

#include <array>
#include <utility>

namespace qaw::tool {
namespace {

constexpr std::array<std::pair<Outcome, std::string_view>, 4> kOutcomes = {{
    {Outcome::Converted, "converted"},
    {Outcome::Failed, "failed"},
    {Outcome::Salvaged, "salvaged"},
    {Outcome::Skipped, "skipped"},
}};

}  // namespace

std::string_view outcomeWord(Outcome outcome) {
    for (const auto &[value, word] : kOutcomes) {
        if (value == outcome) return word;
    }
    // Reached only by a value that has no entry in the table.
    return "failed";
}

std::optional<Outcome> parseOutcome(std::string_view word) {
    for (const auto &[value, name] : kOutcomes) {
        if (name == word) return value;
    }
    return std::nullopt;
}

std::vector<Outcome> allOutcomes() {
    std::vector<Outcome> all;
    all.reserve(std::size(kOutcomes));
    for (const auto &entry : kOutcomes) all.push_back(entry.first);
    return all;
}

std::string salvagedSentence(const FileResult &result) {
    // Without a salvage report the sentence simply ends before the colon.
    const std::string figures =
        result.salvage ? ": " + salvage::describe(*result.salvage) : std::string();
    return result.salvagedFrom == SalvagedFrom::Salvage
               ? "salvaged: wrote what salvage recovers" + figures
               : "salvaged: wrote the module's own read, as salvage recovers no more" + figures;
}

}  // namespace qaw::tool
