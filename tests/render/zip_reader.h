// Zip archives read back for the tests, independently of the code that writes them: the
// central directory walked from its end record, each local header held against its
// directory record, deflated data inflated by zlib and every CRC computed by zlib.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qaw::test {

struct ZipItem {
    std::string name;
    unsigned method = 0;  // 0 stored, 8 deflated
    unsigned flags = 0;
    unsigned dosTime = 0;
    unsigned dosDate = 0;
    unsigned localExtra = 0;  // the local header's extra field length
    std::string bytes;
};

struct ZipContents {
    std::vector<ZipItem> items;
    std::string error;  // the first fault found; items are then incomplete

    // The bytes of the named entry, or "" when there is none.
    std::string entry(std::string_view name) const;
};

ZipContents readZip(std::string_view archive);

// Raw deflate (no wrapper) inflated by zlib; false when zlib refuses it or bytes follow.
bool inflateRaw(std::string_view deflated, std::string &out);

}  // namespace qaw::test
