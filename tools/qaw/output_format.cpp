/*
 * Settles the output format from the --to name and the output file's extension. The names, aliases
 * and extensions all come from render::formats(), so the lists offered to the user and the lookup
 * that accepts a name cannot drift apart.
 */
#include "output_format.h"

namespace qaw::tool {
namespace {

std::optional<render::Format> formatNamed(std::string_view name) {
    for (const render::FormatInfo &entry : render::formats()) {
        // An entry without an alias holds an empty one, which an empty name would otherwise match.
        // The comparison is case-sensitive.
        if (entry.name == name || (!entry.alias.empty() && entry.alias == name)) {
            return entry.format;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> formatNamesAccepted() {
    std::vector<std::string> names;
    for (const render::FormatInfo &entry : render::formats()) {
        names.emplace_back(entry.name);
        if (!entry.alias.empty()) names.emplace_back(entry.alias);
    }
    return names;
}

std::string formatExtensions() {
    std::string list;
    for (const render::FormatInfo &entry : render::formats()) {
        if (!list.empty()) list += ' ';
        list += entry.extension;
    }
    return list;
}

Planned<render::Format> chooseFormat(const std::optional<std::string> &to,
                                     const std::optional<std::filesystem::path> &output) {
    // "-" and names without a known extension say nothing.
    // Assigned rather than chosen by ?: with std::nullopt, which GCC 12 at -O2 takes for a
    // value that may be read uninitialized.
    std::optional<render::Format> named;
    if (output && *output != "-") named = render::formatOfExtension(output->extension().string());
    // Without --to the extension decides, and text is the fallback.
    if (!to) return named.value_or(render::Format::Text);
    const std::optional<render::Format> asked = formatNamed(*to);
    if (!asked) return Refusal{"convert", "unknown output format '" + *to + "'"};
    // An output whose extension is unknown leaves named unset, so it never contradicts --to. With
    // --to html and an output a.txt, where the two formats differ, the refusal suggests the same
    // stem with the extension of the format asked for.
    if (named && *named != *asked) {
        return Refusal{"convert", "--to " + *to + " contradicts the output's name " +
                                      output->filename().string() + ", which says " +
                                      std::string(render::formatName(*named)) +
                                      ": leave --to out, or name the output " +
                                      output->stem().string() +
                                      std::string(render::extension(*asked))};
    }
    return *asked;
}

}  // namespace qaw::tool
