// Errors of the host kit and a small result type: a value or the error that prevented it,
// the kit's Error unless a program built on the kit carries one of its own.
// Nothing here crosses the module's C boundary; the module reports by status, the kit by this.
#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qaw::host {

enum class ErrorCode : std::uint8_t {
    ModuleNotFound,  // no library could be loaded from any place tried
    SymbolMissing,   // a library loaded but lacks one of the module's names
    FileNotOpened,   // the document's file could not be opened
    NotADocument,    // VwStreamOpen refused the file
    OutOfMemory,     // VwAllocProc or VwLocalUp gave no block
};

struct Error {
    ErrorCode code = ErrorCode::ModuleNotFound;
    std::string message;  // one line for a person: what failed, where and why
    std::string path;     // the library or file concerned, when there is one
    std::string symbol;   // SymbolMissing: the first missing name
};

template <typename T, typename E = Error>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    Result(E error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T &value() const & {
        assert(ok());
        return std::get<0>(state_);
    }
    T &&value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const E &error() const {
        assert(!ok());
        return std::get<1>(state_);
    }

  private:
    std::variant<T, E> state_;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    Result(E error) : error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const E &error() const {
        assert(!ok());
        return *error_;
    }

  private:
    std::optional<E> error_;
};

}  // namespace qaw::host
