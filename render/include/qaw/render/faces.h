// What the selector numbers (1 to 8) show in. The document names no faces: its text was
// laid out on a monospaced screen, so by default every selector shows in the monospaced
// face. A faces file maps selectors to faces for those who know what their printer did;
// either way the outputs keep each selector where it can be restyled in one place.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "qaw/host/result.h"

namespace qaw::render {

// The face a selector shows in when nothing else is said, and the generic family a reader
// falls back to when it lacks that face, so that monospaced text stays monospaced.
inline constexpr std::string_view kMonospacedFace = "Courier New";
inline constexpr std::string_view kMonospacedAlternate = "Courier";
inline constexpr std::string_view kFallbackFamily = "monospace";

// Why a faces file was refused: one line for a person.
struct FacesError {
    std::string reason;
};

class Faces {
  public:
    static constexpr std::uint32_t kSelectors = 8;

    // The selector a number stands for: numbers outside 1 to 8 are selector 1.
    static constexpr std::uint32_t selector(std::uint32_t number) {
        return number < 1 || number > kSelectors ? 1 : number;
    }

    // Every selector in the monospaced face.
    Faces() = default;
    // A faces file's text: lines "N = FACE" (N 1 to 8, FACE a family name), blank lines and
    // lines starting with # aside. Fails naming the line and what is wrong.
    static host::Result<Faces, FacesError> parse(std::string_view text);
    // Reads and parses a faces file; the failure names the reason.
    static host::Result<Faces, FacesError> load(const std::filesystem::path &path);

    // The face of the selector a number stands for.
    std::string_view face(std::uint32_t number) const { return faces_[selector(number) - 1]; }

  private:
    std::array<std::string, kSelectors> faces_ = [] {
        std::array<std::string, kSelectors> all;
        all.fill(std::string(kMonospacedFace));
        return all;
    }();
};

}  // namespace qaw::render
