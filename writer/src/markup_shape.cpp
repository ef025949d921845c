// The @foreign directive: a file shape of another program, from a seed and the choices the
// line makes itself.
#include <qaw/writer/markup.h>

#include "markup_parts.h"

#include <climits>
#include <string>

namespace qaw::writer::detail {

namespace {

// Never returns, so callers can go on as if the value were valid.
[[noreturn]] void badValue(const Setting &s, std::string_view choices, int lineNumber) {
    throw MarkupError(lineNumber, "@foreign " + std::string(s.key) + "=" + std::string(s.value) +
                                      ": the choices are " + std::string(choices));
}

}  // namespace

// Goes through the settings twice: first for the seed, which gives the whole shape, then for the
// choices that override parts of it. The order on the line therefore does not matter: "slack=4
// seed=7" equals "seed=7 slack=4". When a key is repeated, its last value counts.
FileShape foreignDirective(const std::vector<Setting> &settings, int lineNumber) {
    long seed = 0;
    for (const Setting &s : settings) {
        if (s.key == "seed") seed = number(s.value, 0, LONG_MAX, "the seed", lineNumber);
    }
    // Without a seed setting the shape is that of seed 0.
    FileShape shape = foreignShape(static_cast<std::uint64_t>(seed));
    for (const Setting &s : settings) {
        const std::string_view v = s.value;
        if (s.key == "seed") {
            // Already used above; without this branch it would end as an unknown setting.
            continue;
        } else if (s.key == "discarded") {
            if (v != "random" && v != "writer") badValue(s, "random, writer", lineNumber);
            // Only two values get past the check, so one comparison settles the choice.
            shape.randomDiscarded = v == "random";
        } else if (s.key == "layout") {
            if (v == "after") {
                shape.layoutPlace = LayoutPlace::AfterTexts;
            } else if (v == "before") {
                shape.layoutPlace = LayoutPlace::BeforeTexts;
            } else if (v == "between") {
                shape.layoutPlace = LayoutPlace::BetweenTexts;
            } else {
                badValue(s, "after, before, between", lineNumber);
            }
        } else if (s.key == "slack") {
            shape.slack = static_cast<std::size_t>(number(v, 0, 65535, "the slack", lineNumber));
        } else if (s.key == "order") {
            if (v != "record" && v != "shuffled") badValue(s, "record, shuffled", lineNumber);
            shape.shuffleWindows = v == "shuffled";
        } else if (s.key == "count-high") {
            shape.countHighBits =
                static_cast<std::uint16_t>(number(v, 0, 65535, "count-high", lineNumber));
        } else if (s.key == "scale") {
            if (v == "document") {
                // Clears any scale the seed's shape holds; a number sets one instead.
                shape.scale.reset();
            } else {
                shape.scale =
                    static_cast<std::int16_t>(number(v, -32768, 32767, "the scale", lineNumber));
            }
        } else if (s.key == "offsets") {
            if (v != "split" && v != "writer") badValue(s, "split, writer", lineNumber);
            shape.splitOffsets = v == "split";
        } else {
            // Seen only in the second pass, so a bad seed on the same line is reported first.
            throw MarkupError(lineNumber, "@foreign has no setting '" + std::string(s.key) + "'");
        }
    }
    return shape;
}

}  // namespace qaw::writer::detail
