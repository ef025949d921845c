// The program the outputs name as their writer, with its version, in the metadata of the
// ODT and the head of the HTML alike.
#pragma once

namespace qaw::render {

inline constexpr const char *kGenerator = "qaw " QAW_PROJECT_VERSION;

}  // namespace qaw::render
