// Runs the built qaw command as a user would, and makes the files it is run on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qaw::test {

struct CommandResult {
    int status = -1;  // the exit status; -1 when the command did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs qaw with args (standard input from /dev/null) and waits for it.
CommandResult runQaw(const std::vector<std::string> &args);

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    ~TempDir();
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // The names of the entries, sorted.
    std::vector<std::string> entries() const;

  private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path &path);
void writeFile(const std::filesystem::path &path, std::string_view bytes);
void writeFile(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);

// A document built by the writer from markup.
std::vector<std::uint8_t> documentFromMarkup(std::string_view markup);

// The bundled samples, built with the project.
std::filesystem::path samplePath(std::string_view name);
// The fixtures built from tests/fixtures/NAME.markup with the project, and their sources.
std::filesystem::path fixturePath(std::string_view name);
std::filesystem::path fixtureSource(std::string_view name);

// File names and the titles HTML and ODT take from them: the name without its extension,
// and text even where the name's bytes are not.
struct TitleCase {
    std::string file;
    std::string title;
};
std::vector<TitleCase> titleCases();

// The lines of text, without their newlines.
std::vector<std::string> lines(std::string_view text);

// Whether text holds part anywhere.
inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace qaw::test
