#include "platform/text/text_codec.h"

#include <QStringDecoder>

namespace platform {

namespace {

LineBreakStyle styleOfFirstBreak(const QByteArray& bytes) {
    const qsizetype newline = bytes.indexOf('\n');
    return newline > 0 && bytes.at(newline - 1) == '\r' ? LineBreakStyle::CrLf : LineBreakStyle::Lf;
}

bool fitsLatin1(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

} // namespace

DecodedText decodeText(const QByteArray& bytes) {
    DecodedText decoded;
    decoded.lineBreaks = styleOfFirstBreak(bytes);
    // A byte order mark stays in the text, so that saving writes it again.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    decoded.text = utf8.decode(bytes);
    if (utf8.hasError()) {
        decoded.text = QString::fromLatin1(bytes);
        decoded.encoding = TextEncoding::Latin1;
    }
    return decoded;
}

QByteArray encodeText(QStringView text, TextEncoding encoding) {
    if (encoding == TextEncoding::Latin1 && fitsLatin1(text))
        return text.toLatin1();
    return text.toUtf8();
}

} // namespace platform
