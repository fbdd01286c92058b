#include "platform/text/text_search.h"

#include <QTextDocument>

namespace platform {

TextRange findIgnoringCase(const QTextDocument& document, QStringView word, std::int64_t from) {
    Q_UNUSED(document);
    Q_UNUSED(word);
    Q_UNUSED(from);
    return {};
}

} // namespace platform
