// The tests' documents come in a mix of file shapes: three in four are laid out as another
// program might have (qaw/writer/shape.h), so that nothing passes only because the
// project's writer put the bytes where it does. Include where the writer is linked.
#pragma once

#include <qaw/writer/document.h>

#include <cstdint>
#include <string_view>

namespace qaw::test {

// The shape a document made for `key` takes: the writer's own for one key in four, else a
// foreign shape drawn from the key.
inline writer::FileShape mixedShape(std::uint64_t key) {
    return key % 4 == 0 ? writer::FileShape{} : writer::foreignShape(key);
}

inline writer::Document inMixedShape(writer::Document doc, std::uint64_t key) {
    doc.shape = mixedShape(key);
    return doc;
}

// A key for a text, as for markup sources: FNV-1a, the same on every platform.
inline std::uint64_t shapeKey(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    return hash;
}

}  // namespace qaw::test
