// One writer of the platform, run on the power-cut file system until it is done or the power goes:
//     power_cut_writer SCENARIO ROOT OTHER
// ROOT is on the power-cut volume, OTHER on another volume (the source of the moves across volumes).
// The scenarios and their files are those of power_cut_test.cpp. Exits 0 when the writer succeeded.

#include "platform/com/com.h"
#include "platform/fs/file_system_object.h"
#include "platform/text/text_file.h"

#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <string>

using platform::fs::FileSystemObject;
using platform::fs::Force;
using platform::fs::Overwrite;
using platform::fs::Path;

namespace {

const CLSID kAddedClass = {0x5A5A5A5A, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78}};

int registerClass();
const ComClassRegistration addedClass = {kAddedClass, "PowerCut.Added", 0, 0, 0, ComThreadingApartment};
const ComRegistrationDescriptor descriptor = {sizeof(ComRegistrationDescriptor), 1, &addedClass, nullptr,
                                              reinterpret_cast<const void*>(&registerClass)};

int registerClass() {
    return ComRegisterModule(&descriptor) == S_OK ? 0 : 1;
}

int outcome(const platform::Result<void>& result) {
    if (result)
        return 0;
    std::fprintf(stderr, "%s\n", result.error().text().c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SCENARIO ROOT OTHER\n", argv[0]);
        return 2;
    }
    const std::string scenario = argv[1], root = argv[2], other = argv[3];
    const auto at = [&](const char* relative) { return Path(root + '/' + relative); };
    FileSystemObject fso;
    if (scenario == "copy-new" || scenario == "copy-over")
        return outcome(fso.CopyFile(at("src/a.txt"), at("dst/"), Overwrite::Yes));
    if (scenario == "tree-copy" || scenario == "tree-merge")
        return outcome(fso.CopyFolder(at("src/tree"), at("dst/"), Overwrite::Yes));
    if (scenario == "move-file-across")
        return outcome(fso.MoveFile(Path(other + "/m.txt"), at("dst/")));
    if (scenario == "move-folder-across")
        return outcome(fso.MoveFolder(Path(other + "/mtree"), at("dst/")));
    if (scenario == "save-replace" || scenario == "save-in-place") {
        const QString target = QString::fromStdString(root + "/doc.txt");
        return outcome(platform::writeFileReplacing(target, QByteArrayView("the new text, longer than the old one\n")));
    }
    if (scenario == "registry")
        return registerClass();
    if (scenario == "trash") {
        if (const int failed = outcome(fso.TrashFile(at("work/t.txt"), Force::No)))
            return failed;
        return outcome(fso.TrashFolder(at("work/tdir"), Force::No));
    }
    if (scenario == "unsafe-rewrite") {
        // The harness's own check: a rewrite in place, flushed half-way, which a cut must catch.
        const int fd = ::open((root + "/doc.txt").c_str(), O_WRONLY | O_TRUNC);
        const bool done = fd >= 0 && ::write(fd, "the new ", 8) == 8 && ::fsync(fd) == 0 &&
                          ::write(fd, "text\n", 5) == 5 && ::fsync(fd) == 0 && ::close(fd) == 0;
        return done ? 0 : 1;
    }
    std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
    return 2;
}
