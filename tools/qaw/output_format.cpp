#include "output_format.h"

namespace qaw::tool {

FormatChoice chooseFormat(const std::optional<std::string> &to,
                          const std::optional<std::filesystem::path> &output) {
    // "-" and names without a known extension say nothing.
    // Assigned rather than chosen by ?: with std::nullopt, which GCC 12 at -O2 takes for a
    // value that may be read uninitialized.
    std::optional<render::Format> named;
    if (output && *output != "-") named = render::formatOfExtension(output->extension().string());
    if (!to) return {named.value_or(render::Format::Text), {}};
    const std::optional<render::Format> asked = render::parseFormat(*to == "txt" ? "text" : *to);
    if (!asked) return {std::nullopt, "unknown output format '" + *to + "'"};
    if (named && *named != *asked) {
        return {std::nullopt, "--to " + *to + " contradicts the output's name " +
                                  output->filename().string() + ", which says " +
                                  std::string(render::formatName(*named)) +
                                  ": leave --to out, or name the output " +
                                  output->stem().string() + std::string(render::extension(*asked))};
    }
    return {asked, {}};
}

}  // namespace qaw::tool
