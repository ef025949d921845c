// A file in the temporary folder holding given bytes, removed with the object.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace qaw::host::test {

class TempFile {
  public:
    explicit TempFile(const std::vector<std::uint8_t> &bytes) {
        std::string name = (std::filesystem::temp_directory_path() / "qawhost-XXXXXX").string();
        // mkstemp creates the file and writes its unique name over the six X, so name must be
        // writable and holds the final path only after this call.
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            throw std::filesystem::filesystem_error(
                "mkstemp", std::error_code(errno, std::generic_category()));
        }
        ::close(fd);
        path_ = name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test can open the path.
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // A copy would hold the same path, and whichever object died first would remove the file under
    // the other.
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile() { std::filesystem::remove(path_); }
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace qaw::host::test
