// One uninterrupted replay of a document file, for instruction counts under callgrind.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "qaw/filter.h"
#include "qaw/test/unpleasant_file.h"

namespace {

using qaw::test::UnpleasantFile;

// Plain globals suffice, since this program sets no user words to carry a pointer to the routine.
std::uint64_t sum = 0;
std::uint64_t characters = 0;
void onCharacter(std::uint16_t c, std::uint32_t, std::uint32_t) {
    sum += c;
    ++characters;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DOCUMENT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    auto file = UnpleasantFile::plain(bytes);
    ProcBlock *proc = VwAllocProc();
    StreamBlock *stream = nullptr;
    VwLocalUp(file.hostFile(), &stream, proc);
    // No break routine is set, so nothing asks for a stop and one read call covers the document.
    VwSetSoRtn(QAW_ROUTINE_CHARACTER, reinterpret_cast<VwRoutine>(&onCharacter), proc);
    // Turns to 0 only if both the open and the read succeed; a failed open skips the read, but the
    // cleanup and the printed totals follow either way.
    int status = 1;
    if (VwStreamOpen(stream, 0, 0, nullptr, proc) == 0 && VwStreamRead(stream, proc) == 0)
        status = 0;
    HostFile *back = nullptr;
    VwLocalDown(stream, &back);
    VwFreeProc(proc);
    std::printf("%llu characters %llu\n", static_cast<unsigned long long>(characters),
                static_cast<unsigned long long>(sum));
    return status;
}
