#pragma once
// Errors as values. A fallible call returns Result<T>: either its value or an Error that keeps the
// operation's context (what failed, on which path, and the system's reason). Cancellation is an outcome
// of its own (Error::cancelled()), which windows never show as a failure; it is never told by an errno.
//
// The text is bytes: UTF-8 for our own words, and a path's name bytes as they are, so that a name that
// is not valid UTF-8 can still be shown exactly (platform/bridge/error_text.h turns it into window text).
// Nothing here needs the toolkit, so every layer can use it.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform {

class Error {
public:
    // `code` is an errno value where the system gave one (0 otherwise); `text` is the whole readable
    // message, naming the operation and the path.
    Error(int code, std::string text) : m_code(code), m_text(std::move(text)) {}

    static Error cancelled(std::string text = "The operation was cancelled.") {
        Error error(0, std::move(text));
        error.m_cancelled = true;
        return error;
    }

    int code() const { return m_code; }
    const std::string& text() const { return m_text; }
    bool isCancelled() const { return m_cancelled; }

private:
    int m_code;
    std::string m_text;
    bool m_cancelled = false;
};

// Whether a Result with error type E may be tested as a bool (true when it succeeded). A layer whose code
// has read "true" as "it failed" turns this off for its error type, so that such a test no longer
// compiles instead of silently meaning the opposite.
template <class E> inline constexpr bool resultTestsAsBool = true;

// Either a value or an error of type E (the platform's Error unless a layer has its own, as the control
// library has for its run-time errors).
template <class T, class E = Error> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const requires resultTestsAsBool<E> { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const E& error() const { return std::get<1>(m_state); }
    E&& releaseError() { return std::get<1>(std::move(m_state)); }

private:
    std::variant<T, E> m_state;
};

template <class E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : m_error(std::in_place, std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const requires resultTestsAsBool<E> { return ok(); }
    const E& error() const { return *m_error; }
    E&& releaseError() { return std::move(*m_error); }

private:
    std::optional<E> m_error;
};

} // namespace platform

// Early return of the error of a fallible expression; yields its value otherwise (GNU statement
// expression, as gcc and clang both accept).
#define TRY(expression)                                                                                      \
    ({                                                                                                       \
        auto _try_result = (expression);                                                                     \
        if (!_try_result.ok())                                                                               \
            return _try_result.releaseError();                                                               \
        std::move(_try_result).value();                                                                      \
    })

// The same for Result<void>.
#define TRY_VOID(expression)                                                                                 \
    do {                                                                                                     \
        auto _try_result = (expression);                                                                     \
        if (!_try_result.ok())                                                                               \
            return _try_result.releaseError();                                                               \
    } while (0)
