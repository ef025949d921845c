// One uninterrupted replay of a document file, for instruction counts under callgrind.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "qaw/filter.h"

namespace {

struct MemoryFile {
    HostFile file;
    const std::uint8_t *data;
    std::uint32_t size;
    std::uint32_t position;
};

std::int32_t memRead(HostFile *f, void *d, std::uint32_t count, std::uint32_t *delivered) {
    auto *m = reinterpret_cast<MemoryFile *>(f);
    std::uint32_t n = m->position < m->size ? m->size - m->position : 0;
    if (n > count) n = count;
    std::memcpy(d, m->data + m->position, n);
    m->position += n;
    *delivered = n;
    return 0;
}
std::int32_t memSeek(HostFile *f, std::uint32_t, std::uint32_t offset) {
    reinterpret_cast<MemoryFile *>(f)->position = offset;
    return 0;
}
std::int32_t memTell(HostFile *f, std::uint32_t *position) {
    *position = reinterpret_cast<MemoryFile *>(f)->position;
    return 0;
}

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
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    MemoryFile file{{nullptr, &memRead, nullptr, &memSeek, &memTell},
                    bytes.data(),
                    static_cast<std::uint32_t>(bytes.size()),
                    0};
    ProcBlock *proc = VwAllocProc();
    StreamBlock *stream = nullptr;
    VwLocalUp(&file.file, &stream, proc);
    VwSetSoRtn(QAW_ROUTINE_CHARACTER, reinterpret_cast<VwRoutine>(&onCharacter), proc);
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
