// Saves the bytes of a file under another name the way the editor does (platform/text/text_file.h),
// or the way QSaveFile does, for whole-program timings beside each other and cp:
//     save_op editor|qsavefile SOURCE TARGET
// Both read SOURCE into memory first; the target is usually an existing file, which both then flush
// before the rename over it. Exits 0 on success; prints the error and exits 1 otherwise.

#include "platform/bridge/error_text.h"
#include "platform/text/text_file.h"

#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "editor") && std::strcmp(argv[1], "qsavefile"))) {
        std::fprintf(stderr, "usage: %s editor|qsavefile SOURCE TARGET\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[2]);
    const QString target = QString::fromLocal8Bit(argv[3]);
    auto bytes = platform::readFileBytes(source);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().text().c_str());
        return 1;
    }
    if (!std::strcmp(argv[1], "editor")) {
        if (auto saved = platform::writeFileReplacing(target, bytes.value()); !saved) {
            std::fprintf(stderr, "%s\n", saved.error().text().c_str());
            return 1;
        }
        return 0;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size() ||
        !file.commit()) {
        std::fprintf(stderr, "%s\n", qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
