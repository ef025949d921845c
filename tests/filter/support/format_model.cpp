/*
 * Replays a trace of calls as a small state machine and collects the paragraphs it describes.
 * Attributes and font are stamped on each character as it arrives, while indents, alignment and
 * spacing are copied in when the paragraph ends. The running state lives in the members, so it
 * carries over between paragraphs and between calls of feed.
 */
#include "format_model.h"

namespace qaw::test {

// Indents are cast to signed so that negative ones read as such. Code 0x105 prints as <5>, and
// attributes and font appear only when they differ from 0 and 1.
std::ostream &operator<<(std::ostream &out, const FormattedParagraph &p) {
    out << "[" << static_cast<std::int32_t>(p.left) << "," << static_cast<std::int32_t>(p.right)
        << "," << static_cast<std::int32_t>(p.first) << " a" << p.alignment << " s" << p.spacing
        << "] ";
    for (const FormattedChar &c : p.chars) {
        if (c.code < 0x100) {
            out << static_cast<char>(c.code);
        } else {
            out << "<" << (c.code - 0x100) << ">";
        }
        if (c.attributes != 0 || c.font != 1) out << "{" << c.attributes << "/" << c.font << "}";
    }
    return out;
}

void FormatModel::feed(const std::vector<Call> &calls) {
    for (const Call &call : calls) {
        switch (call.routine) {
            case 1:
                current_.chars.push_back(
                    {static_cast<std::uint16_t>(call.args[0]), attributes_, font_});
                break;
            case 2:
                current_.chars.push_back(
                    {static_cast<std::uint16_t>(0x100 + call.args[0]), attributes_, font_});
                break;
            case 5:
                // Leftover text keeps the default indents, alignment and spacing, because the
                // running values are copied in only at an ordinary paragraph end.
                if (call.args[0] == 2) {
                    // Text after the last paragraph end counts as a paragraph of its own.
                    if (!current_.chars.empty()) paragraphs.push_back(current_);
                    current_ = {};
                    ended = true;
                    break;
                }
                current_.left = left_;
                current_.right = right_;
                current_.first = first_;
                current_.alignment = alignment_;
                current_.spacing = spacing_;
                paragraphs.push_back(current_);
                current_ = {};
                break;
            case 31:
                font_ = call.args[0];
                break;
            case 33:
                spacing_ = call.args[1];
                break;
            case 99:
                if (call.args[0] == 8) {
                    // The attribute number must be below 32 for the shift. Switching 3 on turns
                    // 0x01 into 0x09, and switching it off gives 0x01 again.
                    const std::uint32_t bit = 1u << call.args[1];
                    attributes_ = call.args[2] != 0 ? (attributes_ | bit) : (attributes_ & ~bit);
                } else if (call.args[0] == 12) {
                    alignment_ = call.args[1];
                } else if (call.args[0] == 13) {
                    left_ = call.args[1];
                    right_ = call.args[2];
                    first_ = call.args[3];
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace qaw::test
