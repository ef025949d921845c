/*
 * Reads inputs for salvage and sets its result against the module's own read. checkBeginning
 * judges the leading bytes, wholeFile loads the rest within a size limit, and weighSalvage works
 * on those bytes together with an examination the caller has already made.
 */
#include "salvaging.h"

#include <sys/stat.h>

#include <cstring>

#include "examine.h"
#include "input_file.h"
#include "qaw/file_layout.h"
#include "qaw/host/fd_io.h"
#include "qaw/salvage/verdict.h"

namespace qaw::tool {

Result<void> checkBeginning(int fd) {
    const std::string head = leadingBytes(fd, QAW_DOCUMENT_HEAD_SIZE);
    salvage::Verdict verdict =
        salvage::judgeStructure({reinterpret_cast<const std::uint8_t *>(head.data()), head.size()});
    // Only NotADocument fails here. A beginning judged damaged passes, so that salvage can still
    // be tried on it.
    if (verdict.kind != Verdict::NotADocument) return {};
    return Failure{Verdict::NotADocument, std::move(verdict.reason), verdict.record,
                   verdict.offset};
}

Result<std::vector<std::uint8_t>> wholeFile(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 &&
        static_cast<std::uint64_t>(status.st_size) > kWholeFileLimitBytes) {
        return unreadable("larger than any document (" +
                          std::to_string(kWholeFileLimitBytes >> 30) + " GiB)");
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    // Asking for one byte over the limit tells a file of exactly the limit, which passes, from a
    // longer one. This also covers a pipe, whose st_size does not give its length.
    if (const int error = host::readAll(fd, bytes, kWholeFileLimitBytes + 1, 0)) {
        return unreadable(std::string("cannot read it: ") + std::strerror(error));
    }
    if (bytes.size() > kWholeFileLimitBytes) return unreadable("larger than any document");
    return bytes;
}

SalvageChoice weighSalvage(const host::Module &module, std::span<const std::uint8_t> bytes,
                           const Examination &own) {
    SalvageChoice choice{salvage::salvage(bytes), {}};
    Examination image;
    // If salvage refused, image stays default-constructed and its yield is what gets weighed
    // against the module's own.
    if (choice.salvaged) image = examine(module, choice.salvaged->image, host::Reach::Whole);
    choice.weighing = salvage::weigh(choice.salvaged, own.read.yield(), image.read.yield());
    return choice;
}

void salvageFields(JsonObject &object, const salvage::Report &report) {
    object.field("salvage", salvage::describe(report))
        .number("records_recovered", report.recordsRecovered)
        .number("records_known", report.recordsKnown)
        .number("text_bytes_recovered", report.textBytesRecovered)
        .number("text_bytes_known", report.textBytesKnown)
        .number("records_cut", report.recordsCut)
        .number("records_mended", report.recordsMended)
        .list("supplied", salvage::supplied(report))
        .list("dropped", salvage::dropped(report));
}

}  // namespace qaw::tool
