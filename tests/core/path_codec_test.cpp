#include "platform/bridge/path_text.h"

#include <gtest/gtest.h>

using platform::pathFromBytes;
using platform::pathToBytes;

TEST(PathCodec, EveryByteStringSurvivesTheRoundTrip) {
    const std::string cases[] = {
        "",
        "plain/ascii name.txt",
        "caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac",         // valid two- and three-byte UTF-8
        "emoji \xf0\x9f\x98\x80",                        // four-byte UTF-8
        "latin1 \xe9t\xe9",                              // not UTF-8: lone bytes
        "\xff\xfe\x80",                                  // bytes that never start a sequence
        "\xc3",                                          // truncated sequence at the end
        "\xc0\xaf",                                      // overlong "/": must not turn into a separator
        "\xed\xa0\x80",                                  // an encoded surrogate is not valid UTF-8
        std::string("nul\0inside", 10),
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(pathToBytes(pathFromBytes(bytes)), bytes) << "for bytes of length " << bytes.size();
    }
}

TEST(PathCodec, ValidUtf8ReadsAsItsTextAndInvalidBytesAsLoneSurrogates) {
    EXPECT_EQ(pathFromBytes(std::string("caf\xc3\xa9")), QString::fromUtf8("caf\xc3\xa9"));
    const QString decoded = pathFromBytes(std::string("a\xe9"));
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_EQ(decoded.at(1).unicode(), 0xDCE9);
    EXPECT_FALSE(pathFromBytes(std::string("\xc0\xaf")).contains(QLatin1Char('/')));
}
