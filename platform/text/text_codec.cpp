#include "platform/text/text_codec.h"

#include <QStringDecoder>

namespace platform {

namespace {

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
    decoded.lineBreaks = lineBreakStyleOf(bytes);
    // A byte order mark stays in the text, so that saving writes it again. Stateless: a sequence cut
    // short at the end of the file is an error (the file is then read as Latin-1 and keeps that byte),
    // where a decoder with state would keep it back for a next call that never comes.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    decoded.text = utf8.decode(bytes);
    if (utf8.hasError()) {
        decoded.text = QString::fromLatin1(bytes);
        decoded.encoding = TextEncoding::Latin1;
    }
    return decoded;
}

LineBreakStyle lineBreakStyleOf(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            return LineBreakStyle::Lf;
        if (bytes[i] == '\r')
            return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? LineBreakStyle::CrLf : LineBreakStyle::Cr;
    }
    return LineBreakStyle::Lf;
}

QByteArray encodeText(QStringView text, TextEncoding encoding) {
    if (encoding == TextEncoding::Latin1 && fitsLatin1(text))
        return text.toLatin1();
    return text.toUtf8();
}

} // namespace platform
