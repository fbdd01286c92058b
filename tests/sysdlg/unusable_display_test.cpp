// A display that is set but cannot be reached fails the dialog instead of ending the host: each case runs
// the plain-C host in a child process of its own, since the toolkit, once it gives up, ends the process.

#include "platform/sysdlg/display_probe.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Checks that an unreachable display makes the dialog fail while the host goes on to exit with
// status 0, and that the platform choice follows the environment and the probes. runHost builds
// the child's environment, spawns the host with its standard output on a pipe, polls until it ends
// and then collects what it printed. The first test feeds it one set of variables after another.
// The table test needs no child: it hands reachablePlatform made-up probes, and the last test asks
// the real ones about plugins.
extern char** environ;

namespace {

using Variables = std::map<std::string, std::string>;

// The defaults stand for a host that never ran: if the pipe or the spawn fails, exited stays false
// and status stays -1, so the caller's expectations fail.
struct Outcome {
    bool exited = false;
    int status = -1; // the exit code, or the signal that ended it
    std::string output;
};

// Runs the host with the display variables of `set` only (the rest of the environment as ours), for at
// most 30 seconds.
Outcome runHost(const Variables& set) {
    static const char* const displayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                                   "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"};
    // Owns the strings that envp points into. It has to be complete before the first pointer is
    // taken, since growing the vector moves its strings.
    std::vector<std::string> texts;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool display = false;
        for (const char* name : displayVariables)
            display = display || text.rfind(std::string(name) + "=", 0) == 0;
        if (!display)
            texts.push_back(text);
    }
    for (const auto& [name, value] : set)
        texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : texts)
        envp.push_back(text.data());
    // posix_spawn finds the end of the environment by this null pointer.
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // argv wants writable char pointers, so the path is copied into an array rather than used as a
    // literal.
    char program[] = NO_DISPLAY_HOST;
    char* argv[] = {program, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or the read loop below would never see the end
    // of the output.
    close(pipeFds[1]);
    Outcome outcome;
    if (spawned != 0) {
        close(pipeFds[0]);
        return outcome;
    }
    int status = 0;
    const timespec pause{0, 20'000'000};
    // waitpid with WNOHANG gives 0 while the child still runs. 1500 rounds of 20 ms make the 30
    // seconds, after which the child is killed and reaped, and the outcome is signal SIGKILL.
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
        if (waited == 1500) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        nanosleep(&pause, nullptr);
    }
    // Reading starts after the child has ended, so its output must fit the pipe's buffer; a host
    // that filled it would block until the time limit.
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        outcome.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return outcome;
}

TEST(UnusableDisplay, FailsTheDialogAndTheHostLivesOn) {
    // An empty folder serves as the runtime directory, so the Wayland names looked up there lead
    // to no socket.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const std::string runtimeDir = runtime.path().toStdString();
    const std::vector<Variables> cases = {
        {{"DISPLAY", ":69"}},
        {{"DISPLAY", "nosuchhost:0"}},
        {{"DISPLAY", "unix:69.0"}},
        {{"WAYLAND_DISPLAY", "wayland-9"}, {"XDG_RUNTIME_DIR", runtimeDir}},
        {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":69"}, {"XDG_RUNTIME_DIR", runtimeDir}},
        {{"QT_QPA_PLATFORM", "bogus"}},
        {{"QT_QPA_PLATFORM", "bogus;xcb"}, {"DISPLAY", ":69"}},
        {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", runtimeDir}},
        {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", runtimeDir + "/no-socket"}},
    };
    for (const Variables& variables : cases) {
        std::string label;
        for (const auto& [name, value] : variables)
            label += name + "=" + value + " ";
        SCOPED_TRACE(label);
        const Outcome outcome = runHost(variables);
        EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
        EXPECT_EQ(outcome.status, 0) << outcome.output;
    }
}

// The order the toolkit would try plugins in, with made-up answers: which one the dialog starts on.
TEST(UnusableDisplay, StartsOnTheFirstPluginThatAnswers) {
    // An empty chosen means that no platform can be reached and none may be started.
    struct Case {
        Variables environment;
        bool xAnswers;
        bool waylandAnswers;
        std::optional<std::string> chosen;
    };
    // For example, "XCB:nomitshm;minimal" with a silent X server moves on to "minimal", while a
    // bare ";" names no plugin and gives nothing, even though both displays answer.
    const std::vector<Case> cases = {
        {{{"QT_QPA_PLATFORM", "bogus;offscreen"}}, false, false, "offscreen"},
        {{{"QT_QPA_PLATFORM", "xcb;offscreen"}}, true, false, "xcb"},
        {{{"QT_QPA_PLATFORM", "XCB:nomitshm;minimal"}}, false, false, "minimal"},
        {{{"QT_QPA_PLATFORM", "wayland-egl;xcb"}}, true, true, "wayland-egl"},
        {{{"QT_QPA_PLATFORM", ";"}}, true, true, std::nullopt},
        {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}}, true, true,
         "wayland"},
        {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}, true, true,
         "xcb"},
        {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}}, true, false, "xcb"},
        {{{"WAYLAND_DISPLAY", "wayland-1"}}, true, true, "wayland"},
        {{{"DISPLAY", ":0"}}, false, true, std::nullopt},
        {{}, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& [name, value] : c.environment)
            label += name + "=" + value + " ";
        SCOPED_TRACE(label);
        // The lambdas refer to the current case and return pointers into its map, so the probes
        // must not outlive this round. An unset variable gives null, as getenv does.
        const platform::sysdlg::DisplayProbes probes{
            [&](const char* name) -> const char* {
                const auto found = c.environment.find(name);
                return found == c.environment.end() ? nullptr : found->second.c_str();
            },
            [](std::string_view plugin) { return plugin != "bogus"; },
            [&](const std::string&) { return c.xAnswers; }, [&] { return c.waylandAnswers; }};
        EXPECT_EQ(platform::sysdlg::reachablePlatform(probes), c.chosen);
    }
}

TEST(UnusableDisplay, KnowsTheInstalledPluginsByTheirKeys) {
    const auto probes = platform::sysdlg::systemProbes();
    EXPECT_TRUE(probes.pluginInstalled("offscreen"));
    EXPECT_TRUE(probes.pluginInstalled("xcb"));
    // The made-up name shows that the probe can also say no.
    EXPECT_FALSE(probes.pluginInstalled("bogus"));
}

} // namespace
