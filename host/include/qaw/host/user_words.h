// The module hands two 32-bit user words back on every routine call; on a 64-bit machine
// the host's context pointer travels split across them.
#pragma once

#include <cstdint>

namespace qaw::host {

struct UserWords {
    std::uint32_t user1 = 0;  // low half of the pointer
    std::uint32_t user2 = 0;  // high half
    friend bool operator==(const UserWords &, const UserWords &) = default;
};

static_assert(sizeof(void *) <= 2 * sizeof(std::uint32_t), "a pointer must fit the two words");

inline UserWords toUserWords(const void *pointer) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    return {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32U)};
}

template <typename T>
T *fromUserWords(std::uint32_t user1, std::uint32_t user2) {
    const std::uint64_t bits = (static_cast<std::uint64_t>(user2) << 32U) | user1;
    // The pointer went out through the same words: rebuilding it is the point.
    return reinterpret_cast<T *>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<std::uintptr_t>(bits));
}

}  // namespace qaw::host
