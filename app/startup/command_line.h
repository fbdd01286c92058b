#pragma once
// The program's command line: --help, --version and the files to open, beside the toolkit's own options.

#include <QStringList>

#include <optional>

class QCoreApplication;

namespace vostrel {

// Names the program for the toolkit (application name and version), as every part of it shows them.
void nameApplication();

// Answers what needs no window, before the toolkit's window system is started: --help and --version
// (exit status 0), an option that neither the program nor the toolkit knows (1), and a missing graphical
// session (1), each with its text printed. Nothing when the program is to start.
std::optional<int> answerBeforeWindows(int argc, char** argv);

// The files named on the command line, once the toolkit has taken its own options out.
QStringList filesToOpen(const QCoreApplication& app);

} // namespace vostrel
