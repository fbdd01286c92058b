#include "platform/forms/form_font.h"

#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

namespace platform {

QFont formFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Families metrically compatible with the one the geometry was drawn for come first; the desktop's
    // family stays as the last resort, so a machine with none of them still shows its own font.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans"), font.family()});
    font.setPointSize(formFontPointSize);
    return font;
}

void useFormFont(QWidget* form) {
    form->setFont(formFont());
}

} // namespace platform
