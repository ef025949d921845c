// The salvage report for a person, and whether there was damage at all.
#include <string>
#include <vector>

#include "qaw/salvage/salvage.h"

namespace qaw::salvage {

// Turns a finished Report into a yes-or-no answer and into phrases, reading its fields and
// changing none. describe opens with the recovered and known totals, then adds the supplied,
// mended, cut and dropped sections in that order, leaving out the empty ones. supplied and dropped
// give their phrases as lists, so a caller can also use them without the line. A new kind of
// damage needs a place both in damaged and in the phrases, or the two disagree.
bool Report::damaged() const {
    return layoutSupplied || recordCountSupplied || droppedRecordCount || startRecordDropped ||
           recordsDropped() != 0 || recordsCut != 0 || zeroTailBytes != 0 || recordsMended != 0 ||
           recordsRecovered != recordsKnown;
}

namespace {

// The phrase in what must read well after one record and after several, as "whose text ..." does.
std::string records(std::size_t count, const char *what) {
    return std::to_string(count) + (count == 1 ? " record " : " records ") + what;
}

std::string joined(const std::vector<std::string> &parts) {
    std::string line;
    for (const std::string &part : parts) line += (line.empty() ? "" : ", ") + part;
    return line;
}

}  // namespace

std::vector<std::string> supplied(const Report &report) {
    std::vector<std::string> parts;
    if (report.layoutSupplied) parts.emplace_back("a plain page layout");
    if (report.recordCountSupplied) parts.emplace_back("the record count (from the index)");
    // Listed here although a stored value was dropped: reading from record 0 takes its place.
    if (report.startRecordDropped) parts.emplace_back("the start record (the first)");
    return parts;
}

std::vector<std::string> dropped(const Report &report) {
    std::vector<std::string> parts;
    // Tests presence, not value, so a contradicted stored count of 0 is still named.
    if (report.droppedRecordCount) {
        parts.push_back("the stored record count " + std::to_string(*report.droppedRecordCount));
    }
    if (report.droppedInIndex != 0) {
        parts.push_back(records(report.droppedInIndex, "whose text would lie in the index"));
    }
    if (report.droppedOverlapping != 0) {
        parts.push_back(records(report.droppedOverlapping, "whose text goes back over others"));
    }
    if (report.droppedPastEnd != 0) {
        parts.push_back(records(report.droppedPastEnd, "whose text lies past the end of the data"));
    }
    if (report.droppedTooLong != 0) {
        parts.push_back(records(report.droppedTooLong, "whose text is too long to count"));
    }
    if (report.zeroTailBytes != 0) {
        parts.push_back(std::to_string(report.zeroTailBytes) + " zero bytes at the end");
    }
    return parts;
}

std::string describe(const Report &report) {
    std::string line = "recovered " + std::to_string(report.recordsRecovered) + " of " +
                       std::to_string(report.recordsKnown) + " records and " +
                       std::to_string(report.textBytesRecovered) + " of " +
                       std::to_string(report.textBytesKnown) + " bytes of text";
    // Tested before the label is added, so an empty list leaves no bare "supplied:".
    if (const auto parts = supplied(report); !parts.empty()) line += "; supplied: " + joined(parts);
    if (report.recordsMended != 0) {
        line += "; mended: " + records(report.recordsMended,
                                       "whose length or offset the texts "
                                       "around it show wrong");
    }
    // Cut records are also among the recovered: of 3 known, 1 whole, 1 cut and 1 dropped reads
    // "recovered 2 of 3".
    if (report.recordsCut != 0) {
        line += "; cut: " + records(report.recordsCut, "at the end of the data");
    }
    if (const auto parts = dropped(report); !parts.empty()) line += "; dropped: " + joined(parts);
    return line;
}

}  // namespace qaw::salvage
