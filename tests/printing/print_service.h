// The print service the test run started (print_service.sh), reached through CUPS_SERVER.

#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace printing_tests {

constexpr const char* defaultQueue = "NullPS";
constexpr const char* longQueue = "Office-Colour-Laser-Second-Floor-East-Wing"; // with a duplexer

// Why the service is not there; nullopt when it is.
inline std::optional<std::string> printServiceUnavailable() {
    const char* socket = std::getenv("CUPS_SERVER");
    if (!socket || !*socket)
        return std::string("CUPS_SERVER is not set: the test runs without the test run's print service");
    std::string dir(socket);
    dir.erase(dir.rfind('/'));
    std::ifstream reason(dir + "/unavailable");
    if (reason) {
        std::stringstream text;
        text << reason.rdbuf();
        return text.str();
    }
    if (!std::ifstream(dir + "/cupsd.pid"))
        return "the print service was not started in " + dir;
    return std::nullopt;
}

} // namespace printing_tests

// Skips the test, saying why, when the print service could not start.
#define REQUIRE_PRINT_SERVICE()                                                                              \
    do {                                                                                                     \
        if (auto why = printing_tests::printServiceUnavailable())                                            \
            GTEST_SKIP() << "no print service: " << *why;                                                    \
    } while (0)
