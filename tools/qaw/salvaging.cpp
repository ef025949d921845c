#include "salvaging.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "examine.h"
#include "qaw/host/memory_file.h"

namespace qaw::tool {

std::optional<std::vector<std::uint8_t>> wholeFile(int fd) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

salvage::Result salvageFile(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 &&
        static_cast<std::uint64_t>(status.st_size) > kSalvageLimitBytes) {
        salvage::Result tooLarge;
        tooLarge.refusal =
            "larger than salvage reads (" + std::to_string(kSalvageLimitBytes >> 20) + " MiB)";
        return tooLarge;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = wholeFile(fd);
    if (!bytes) {
        salvage::Result failed;
        failed.refusal = std::string("cannot read it: ") + std::strerror(errno);
        return failed;
    }
    return salvage::salvage(*bytes);
}

bool salvageFindsText(int fd) {
    const salvage::Result salvaged = salvageFile(fd);
    return salvaged.ok() && salvaged.report.damaged() && salvaged.report.textBytesRecovered > 0;
}

bool imageReads(const host::Module &module, const std::vector<std::uint8_t> &image) {
    host::MemoryFile file(image);
    // No descriptor: the image is in memory, and what matters is only whether it reads.
    return examine(module, file.hostFile(), -1, Reach::Whole).verdict == Verdict::Document;
}

void salvageFields(JsonObject &object, const salvage::Report &report) {
    object.field("salvage", salvage::describe(report))
        .number("records_recovered", report.recordsRecovered)
        .number("records_known", report.recordsKnown)
        .number("text_bytes_recovered", report.textBytesRecovered)
        .number("text_bytes_known", report.textBytesKnown)
        .number("records_cut", report.recordsCut)
        .list("supplied", salvage::supplied(report))
        .list("dropped", salvage::dropped(report));
}

}  // namespace qaw::tool
