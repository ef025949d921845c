/*
 * Reads the typefaces given to numbered selectors from lines of the form N = FACE, passing over
 * blank lines and those that start with #. Faces::load() turns away a directory, a file it cannot
 * open or read and one that is too large, then gives the text to Faces::parse(). Parsing stops at
 * the first bad line and names its number, so a caller gets either the faces of the whole text or
 * an error, never a part.
 */
#include "qaw/render/faces.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace qaw::render {
namespace {

constexpr std::size_t kLongestFace = 100;
constexpr std::size_t kLargestFile = 64 * 1024;
// Holds the carriage return so that files with CRLF line ends read the same.
constexpr std::string_view kBlank = " \t\r";

std::string_view trimmed(std::string_view text) {
    const std::size_t from = text.find_first_not_of(kBlank);
    if (from == std::string_view::npos) return {};
    return text.substr(from, text.find_last_not_of(kBlank) - from + 1);
}

// A face goes into a style sheet and into XML as it stands, so it holds none of their
// quoting or markup characters, and no control character.
bool plainFace(std::string_view face) {
    for (const char c : face) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so names in UTF-8 are accepted. strchr would also match a zero
        // byte, but the first test has caught that already.
        if (byte < 0x20 || byte == 0x7F || std::strchr("'\"\\;{}<>&", c) != nullptr) return false;
    }
    return true;
}

FacesError refuse(std::size_t line, const std::string &what) {
    return {"line " + std::to_string(line) + ": " + what};
}

}  // namespace

host::Result<Faces, FacesError> Faces::parse(std::string_view text) {
    Faces faces;
    // Marks the selectors already seen, so that a second line for one is refused instead of
    // replacing the first.
    std::array<bool, kSelectors> given{};
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Done before any continue, so text shrinks on each pass; a last line without a newline
        // uses up the rest.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        // The first equals sign splits the line, so a face may itself contain one.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return refuse(number, "not of the form N = FACE");
        const std::string_view left = trimmed(line.substr(0, equals));
        const std::string_view face = trimmed(line.substr(equals + 1));
        // Exactly one digit is taken: "01" and "12" are refused.
        if (left.size() != 1 || left[0] < '1' || left[0] > '0' + static_cast<int>(kSelectors)) {
            return refuse(number, "selector '" + std::string(left) + "' is not 1 to 8");
        }
        const auto selector = static_cast<std::uint32_t>(left[0] - '0');
        if (given[selector - 1]) {
            return refuse(number,
                          "selector " + std::to_string(selector) + " is given a face twice");
        }
        if (face.empty()) return refuse(number, "no face for selector " + std::to_string(selector));
        if (face.size() > kLongestFace || !plainFace(face)) {
            return refuse(number, "the face of selector " + std::to_string(selector) +
                                      " is no family name (it holds quotes, markup, control "
                                      "characters, or more than 100 bytes)");
        }
        given[selector - 1] = true;
        faces.faces_[selector - 1] = std::string(face);
    }
    return faces;
}

host::Result<Faces, FacesError> Faces::load(const std::filesystem::path &path) {
    std::error_code error;
    // With an error code this does not throw; if the check itself fails, the open below decides.
    // On some platforms a directory opens like a file.
    if (std::filesystem::is_directory(path, error)) return FacesError{"is a directory"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return FacesError{std::strerror(errno)};
    // Eight lines are all a faces file needs: a larger file is not one (nor is a device
    // that never ends).
    std::string text(kLargestFile + 1, '\0');
    // Asks for one byte more than allowed: a file of exactly 65536 bytes passes, and a longer one
    // fills the buffer and is refused. A shorter file sets the stream's fail bit at its end, so
    // only bad() is tested.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return FacesError{"cannot be read"};
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLargestFile)
        return FacesError{"is larger than a faces file can be (64 KiB)"};
    return parse(text);
}

}  // namespace qaw::render
