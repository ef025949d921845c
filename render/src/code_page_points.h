// The characters of a code page of one byte a character, by byte, from where the build
// takes them: iconv (code_page_iconv.cpp), or a table made at build time where there is
// no iconv that knows the pages (WebAssembly).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "qaw/host/result.h"
#include "qaw/render/code_page.h"

namespace qaw::render {

using CodePoints = std::array<std::optional<char32_t>, 256>;

using PointsResult = host::Result<CodePoints, std::string>;

// The character of each byte, none where the page has none. Fails for a name that is empty,
// unknown, or not of a page of one byte a character.
PointsResult codePoints(const std::string &name);

}  // namespace qaw::render
