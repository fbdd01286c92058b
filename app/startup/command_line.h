#pragma once
// The program's command line: --help, --version and the files to open, beside the toolkit's own options.

#include <QStringList>

#include <optional>

namespace vostrel {

// Names the program for the toolkit (application name and version), as every part of it shows them.
void nameApplication();

// What the command line asks for: an answer already given (its exit status), or a start with the files
// it names to open.
struct StartRequest {
    std::optional<int> answered;
    QStringList files;
};

// Answers what needs no window, before the toolkit's window system is started: --help and --version
// (exit status 0), an option that neither the program nor the toolkit knows (1), and a missing graphical
// session (1), each with its text printed. Otherwise the files to open, the toolkit's options left out.
StartRequest answerBeforeWindows(int argc, char** argv);

} // namespace vostrel
