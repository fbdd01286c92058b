#include "platform/core/path_codec.h"

#include "platform/core/utf8.h"

namespace platform {

QString pathFromBytes(const char* bytes, std::size_t n) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    QString out;
    out.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n;) {
        char32_t cp;
        const std::size_t len = utf8::sequenceAt(s, i, n, cp);
        if (len == 0) {
            out.append(QChar(char16_t(0xDC00 + s[i])));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out.append(QChar::highSurrogate(cp));
            out.append(QChar::lowSurrogate(cp));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += len;
    }
    return out;
}

QString pathFromBytes(const std::string& bytes) {
    return pathFromBytes(bytes.data(), bytes.size());
}

std::string pathToBytes(const QString& path) {
    std::string out;
    out.reserve(static_cast<std::size_t>(path.size()));
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = path.at(i).unicode();
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out.push_back(static_cast<char>(c - 0xDC00));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && path.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), path.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD; // a lone surrogate that no byte decoded to has no UTF-8 form
        }
        utf8::append(out, c);
    }
    return out;
}

} // namespace platform
