#pragma once
// Errors as values. A fallible call returns Result<T>: either its value or an Error that keeps the
// operation's context (what failed, on which path, and the system's reason). Cancellation is an outcome
// of its own (Error::cancelled()), which windows never show as a failure.

#include <QString>

#include <cerrno>
#include <utility>
#include <variant>

namespace platform {

class Error {
public:
    // `code` is an errno value where the system gave one (0 otherwise); `text` is the whole readable
    // message, naming the operation and the path.
    Error(int code, QString text) : m_code(code), m_text(std::move(text)) {}

    static Error cancelled(QString text = QStringLiteral("The operation was cancelled.")) {
        return Error(ECANCELED, std::move(text));
    }

    int code() const { return m_code; }
    const QString& text() const { return m_text; }
    bool isCancelled() const { return m_code == ECANCELED; }

private:
    int m_code;
    QString m_text;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const Error& error() const { return std::get<1>(m_state); }
    Error&& releaseError() { return std::get<1>(std::move(m_state)); }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return m_error; }
    Error&& releaseError() { return std::move(m_error); }

private:
    Error m_error{0, {}};
    bool m_failed = false;
};

} // namespace platform

// Early return of the error of a fallible expression; yields its value otherwise (GNU statement
// expression, as gcc and clang both accept).
#define TRY(expression)                                                                                     \
    ({                                                                                                      \
        auto _try_result = (expression);                                                                    \
        if (!_try_result.ok())                                                                              \
            return _try_result.releaseError();                                                              \
        std::move(_try_result).value();                                                                     \
    })

// The same for Result<void>.
#define TRY_VOID(expression)                                                                                \
    do {                                                                                                    \
        auto _try_result = (expression);                                                                    \
        if (!_try_result.ok())                                                                              \
            return _try_result.releaseError();                                                              \
    } while (0)
