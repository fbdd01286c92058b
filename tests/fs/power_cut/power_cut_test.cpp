// A power cut after every step of every writer: each writer runs on a file system of the test's own
// (power_cut_fs.cpp) that keeps only what was flushed, once without a cut and then once with a cut
// after each of the calls it made; after each cut, what the disk holds must show every user file with
// its old or its new content, complete, under its own name, and the source of a move must never be
// gone unless its copy on the disk is complete.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The base of what environmentWith hands to both child programs.
extern char** environ;

namespace {

// Every file below a folder (relative path -> content, or "-> target" for a link); folders are implied.
using Tree = std::map<std::string, std::string>;

// Adds to `tree` without clearing it, so one map collects every level of the recursion. `prefix`
// is empty or ends in '/', which makes prefix + name the path relative to the top. A folder
// without entries leaves no trace in the map.
void readTree(const std::string& folder, const std::string& prefix, Tree& tree) {
    DIR* dir = ::opendir(folder.c_str());
    // A folder that is missing or cannot be opened reads as an empty one.
    if (!dir)
        return;
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + '/' + name, relative = prefix + name;
        struct stat info {};
        // lstat does not follow links: a link is recorded by the text of its target, and a link to
        // a folder is not descended into.
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            readTree(path, relative + '/', tree);
        } else if (S_ISLNK(info.st_mode)) {
            char target[4096];
            // readlink writes no terminating zero, so its return value is the only length; a
            // failed call gives an empty target.
            const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
            tree[relative] = "-> " + std::string(target, length > 0 ? size_t(length) : 0);
        } else {
            std::ifstream file(path, std::ios::binary);
            tree[relative] = std::string(std::istreambuf_iterator<char>(file), {});
        }
    }
    ::closedir(dir);
}

Tree treeOf(const std::string& folder) {
    Tree tree;
    readTree(folder, "", tree);
    return tree;
}

void writeFile(const std::string& path, const std::string& content) {
    // The search starts at 1 to pass over the leading '/': for "/w/src/a.txt" it makes "/w" and
    // then "/w/src". mkdir fails on a folder that already exists, which is ignored.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    // The temporary stream is destroyed at the end of this statement, which closes the file, so a
    // later treeOf finds the content in it.
    std::ofstream(path, std::ios::binary) << content;
}

// Keeps a missing file (nullopt) apart from an empty one (""). The checks below compare these
// optionals directly, so two missing files count as equal.
std::optional<std::string> at(const Tree& tree, const std::string& path) {
    const auto found = tree.find(path);
    return found == tree.end() ? std::nullopt : std::optional<std::string>(found->second);
}

bool startsWith(const std::string& text, const std::string& start) {
    // compare clips the range to the length of `text`, so a text shorter than `start` gives false.
    return text.compare(0, start.size(), start) == 0;
}

// Names the writers make for a moment and that a cut may leave: their temporary files, the folder
// size cache of the Trash, and the Trash's records (checked by the Trash's own rule).
bool isPassing(const std::string& path) {
    // Without a '/', rfind gives npos and npos + 1 wraps to 0, so the name is the whole path.
    const std::string name = path.substr(path.rfind('/') + 1);
    // The second test catches what lies inside a temporary folder, such as "dst/.vostrel-x/a",
    // whose own name shows nothing.
    return startsWith(name, ".vostrel-") || path.find("/.vostrel-") != std::string::npos ||
           name == "directorysizes" || startsWith(path, "data/Trash/info/");
}

// "doc.txt~" or "doc.txt.~2~": the backup an in-place save keeps of "doc.txt".
std::optional<std::string> backedUp(const std::string& path) {
    if (path.size() > 1 && path.back() == '~') {
        // In "doc.txt.~2~" (11 characters) ".~" is at 7, and 9 < 10 means there is something
        // between the tildes, so the result is "doc.txt". "doc.txt~" has no ".~" and just loses
        // its last character.
        const std::size_t numbered = path.rfind(".~");
        if (numbered != std::string::npos && numbered + 2 < path.size() - 1)
            return path.substr(0, numbered);
        return path.substr(0, path.size() - 1);
    }
    return std::nullopt;
}

// The old and fresh trees are filled once per scenario, the cut trees anew for each cut; paths are
// relative to the root of their volume, so the trees compare key by key.
struct States {
    Tree old, fresh, cut;                // the power-cut volume: before, after a run without a cut, after the cut
    Tree oldOther, freshOther, cutOther; // the other volume the same way (as the writer left it: its
                                         // changes count as on the disk at once, the harder case)
};

void expectEachFileOldOrNew(const Tree& old, const Tree& fresh, const Tree& cut, const std::string& volume,
                            std::vector<std::string>& faults) {
    // The union of the three trees, used as a sorted set (the values mean nothing). Taking in
    // `cut` too means that a stray file found only after the cut is checked as well.
    std::map<std::string, int> paths;
    for (const Tree* tree : {&old, &fresh, &cut})
        for (const auto& [path, content] : *tree)
            paths[path] = 0;
    for (const auto& [path, unused] : paths) {
        if (isPassing(path))
            continue;
        const auto now = at(cut, path);
        // A backup that was not there before may be missing, but if present it must equal the old
        // content of its original. If that original did not exist either, at(old, *of) is nullopt
        // and any such backup is a fault.
        if (const auto of = backedUp(path); of && !at(old, path)) {
            if (now && now != at(old, *of))
                faults.push_back(volume + path + " is a backup without the whole old content of " + *of);
            continue;
        }
        // Absence is a state like any content: a file only in `fresh` may be missing or complete,
        // one only in `old` may be whole or gone, and one in neither is a fault if it turns up.
        if (now != at(old, path) && now != at(fresh, path))
            faults.push_back(volume + path + (now ? " holds neither its old nor its new content"
                                                  : " is gone, though it was there before and after"));
    }
}

// A moved entry: its source on the other volume may be gone only once its copy on the disk is whole.
void expectMovedNotLost(const States& s, const std::string& from, const std::string& to,
                        std::vector<std::string>& faults) {
    for (const auto& [path, content] : s.oldOther) {
        // A source that is still there passes here whatever it holds; expectEachFileOldOrNew
        // compares its content.
        if (!startsWith(path, from) || at(s.cutOther, path))
            continue;
        // With from "mtree/" and to "dst/mtree/", "mtree/q/r" maps to "dst/mtree/q/r". For a
        // single file, `from` is the whole path and nothing is appended to `to`.
        const std::string copy = to + path.substr(from.size());
        if (at(s.cut, copy) != content)
            faults.push_back("the source " + path + " is gone and its copy " + copy + " is not whole on the disk");
    }
}

// A trashed entry: at its place, or in the Trash with its record.
void expectTrashedNotLost(const States& s, std::vector<std::string>& faults) {
    for (const auto& [path, content] : s.old) {
        if (!startsWith(path, "work/"))
            continue;
        const std::string relative = path.substr(5);
        // The record belongs to the trashed entry itself, not to each file in it: "tdir/inner"
        // looks for "tdir.trashinfo". For "t.txt" find gives npos and the whole name stays.
        const std::string top = relative.substr(0, relative.find('/'));
        if (at(s.cut, path) == content)
            continue;
        // The content is checked first, as a record does not help if the file is lost. A missing
        // record becomes "", which fails the test of its opening lines.
        if (at(s.cut, "data/Trash/files/" + relative) != content)
            faults.push_back(path + " is neither at its place nor whole in the Trash");
        else if (!startsWith(at(s.cut, "data/Trash/info/" + top + ".trashinfo").value_or(""), "[Trash Info]\nPath="))
            faults.push_back(path + " is in the Trash without its record");
    }
}

struct Scenario {
    // Passed to the writer as its SCENARIO argument, so it must match a name that
    // power_cut_writer.cpp compares with.
    const char* name;
    // A writer known to lose data, run to show that the harness sees such a loss.
    bool unsafe = false;
    // Called again for every run and for Harness::before, so it must make the same files each
    // time, or the old state would not match the run.
    std::function<void(const std::string& root, const std::string& other)> prepare;
    // An extra check for writers that take entries away from their place; left empty, only the
    // old-or-new check applies.
    std::function<void(const States&, std::vector<std::string>&)> notLost = {};
};

const std::string oldText = "the old text\n";

std::vector<Scenario> scenarios() {
    const std::string a(3000, 'a');
    return {
        {"unsafe-rewrite", true, [](const std::string& r, const std::string&) { writeFile(r + "/doc.txt", oldText); }},
        {"copy-new", false, [=](const std::string& r, const std::string&) {
             writeFile(r + "/src/a.txt", a);
             ::mkdir((r + "/dst").c_str(), 0755);
         }},
        {"copy-over", false, [=](const std::string& r, const std::string&) {
             writeFile(r + "/src/a.txt", a);
             writeFile(r + "/dst/a.txt", oldText);
         }},
        {"tree-copy", false, [](const std::string& r, const std::string&) {
             writeFile(r + "/src/tree/x", "x content");
             writeFile(r + "/src/tree/sub/y", "y content");
             ::symlink("../x", (r + "/src/tree/sub/link").c_str());
             ::mkdir((r + "/dst").c_str(), 0755);
         }},
        {"tree-merge", false, [](const std::string& r, const std::string&) {
             writeFile(r + "/src/tree/x", "new x");
             writeFile(r + "/src/tree/sub/y", "new y");
             writeFile(r + "/dst/tree/x", "old x");
             writeFile(r + "/dst/tree/sub/y", "old y");
             // Has no counterpart in src/tree. When the run without a cut leaves it alone, every
             // cut must show it with this same content.
             writeFile(r + "/dst/tree/kept", "kept");
         }},
        {"move-file-across", false,
         [](const std::string& r, const std::string& o) {
             writeFile(o + "/m.txt", "moved file");
             ::mkdir((r + "/dst").c_str(), 0755);
         },
         [](const States& s, std::vector<std::string>& f) { expectMovedNotLost(s, "m.txt", "dst/m.txt", f); }},
        {"move-folder-across", false,
         [](const std::string& r, const std::string& o) {
             writeFile(o + "/mtree/p", "p content");
             writeFile(o + "/mtree/q/r", "r content");
             ::mkdir((r + "/dst").c_str(), 0755);
         },
         [](const States& s, std::vector<std::string>& f) { expectMovedNotLost(s, "mtree/", "dst/mtree/", f); }},
        {"save-replace", false, [](const std::string& r, const std::string&) { writeFile(r + "/doc.txt", oldText); }},
        {"save-in-place", false, [](const std::string& r, const std::string&) {
             // The hard link gives one file two names. readTree lists both, so alias.txt is held
             // to the old-or-new rule as well as doc.txt.
             writeFile(r + "/doc.txt", oldText);
             ::link((r + "/doc.txt").c_str(), (r + "/alias.txt").c_str());
         }},
        {"registry", false, [](const std::string& r, const std::string&) {
             // Lies under data/ because run() points XDG_DATA_HOME there.
             writeFile(r + "/data/vostrel/component-registry",
                       "class\tclsid={11111111-2222-3333-4444-555555555555}\tprogid=Old.Class\tmodule=/opt/old.so\n");
         }},
        {"trash", false,
         [](const std::string& r, const std::string&) {
             // The writer trashes the file first and then the folder, so cuts also fall when one
             // is in the Trash and the other is not.
             writeFile(r + "/work/t.txt", "trashed file");
             writeFile(r + "/work/tdir/inner", "trashed folder's file");
             ::mkdir((r + "/data").c_str(), 0700);
         },
         [](const States& s, std::vector<std::string>& f) { expectTrashedNotLost(s, f); }},
    };
}

// Runs a program, waiting at most `limit` for it; its exit status, or -1 when it was killed.
int runProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment,
               std::chrono::seconds limit, pid_t* started = nullptr) {
    // These hold pointers into the strings of `args` and `environment`, which must live until
    // posix_spawn returns; both arrays must end in a null pointer.
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // What the programs say (the writer's errors once the power is gone) is of no interest here.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawn does not search PATH, so args[0] must be a path to the program.
    const int spawned = ::posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    // With `started` the call does not wait and `limit` is unused; the caller has to reap the
    // child.
    if (started) {
        *started = child;
        return 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // waitpid has no time limit of its own, so the child is polled without blocking.
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The blocking waitpid after the kill reaps the child, so that no zombie stays behind.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Entries of `extra` win over inherited ones of the same name: an inherited HOME is dropped when
// `extra` has "HOME=...", so the child sees one value for it.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || x.substr(0, x.find('=')) == key;
        if (!replaced)
            out.push_back(entry);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// At the root of a mounted volume ".." leads to the folder above in the outer volume, so the
// device numbers differ once the mount is up. Before that both are on the same volume.
bool isMounted(const std::string& mount) {
    struct stat here {}, above {};
    return ::stat(mount.c_str(), &here) == 0 && ::stat((mount + "/..").c_str(), &above) == 0 &&
           here.st_dev != above.st_dev;
}

struct Outcome {
    // Stays -1 when the steps file cannot be opened, which the test's check for more than 0 steps
    // rejects.
    long steps = -1;
    int writer = -1;
    // `live` is the backing folder, used as the result of the run without a cut; `durable` is the
    // folder for what survived, used after a cut.
    Tree live, durable, other;
    std::string trouble; // the harness's own failure, if any
};

class Harness {
public:
    explicit Harness(std::string work) : m_work(std::move(work)) {}

    Outcome run(const Scenario& scenario, long cut) {
        Outcome out;
        const std::string backing = m_work + "/backing", mount = m_work + "/mount", other = m_work + "/other",
                          durable = m_work + "/durable", steps = m_work + "/steps";
        // Removing the steps file keeps an earlier run's count from being read as this one's. The
        // mount folder is kept and used again.
        std::system(("rm -rf '" + backing + "' '" + other + "' '" + durable + "' '" + steps + "'").c_str());
        ::mkdir(backing.c_str(), 0755);
        ::mkdir(other.c_str(), 0755);
        ::mkdir(mount.c_str(), 0755);
        // Written straight to the backing folder before the mount exists, so the preparation does
        // not pass through the mounted file system.
        scenario.prepare(backing, other);

        pid_t daemon = 0;
        runProgram({POWER_CUT_FS, backing, mount, std::to_string(cut), durable, steps}, environmentWith({}),
                   std::chrono::seconds(0), &daemon);
        // Starting the program does not mean the mount is up, so this waits for it, about 5 s at
        // most (2500 times 2 ms).
        for (int i = 0; i < 2500 && !isMounted(mount); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!isMounted(mount)) {
            ::kill(daemon, SIGKILL);
            ::waitpid(daemon, nullptr, 0);
            out.trouble = "the power-cut file system did not mount";
            return out;
        }
        // The data folder is set inside the mount so that the Trash and the registry land on the
        // volume under test; POWER_CUT_MOUNT is what syncfs_shim.c reads.
        out.writer = runProgram({POWER_CUT_WRITER, scenario.name, mount, other},
                                environmentWith({"POWER_CUT_MOUNT=" + mount, "XDG_DATA_HOME=" + mount + "/data",
                                                 "HOME=" + mount + "/home"}),
                                std::chrono::seconds(30));
        int unmounted = -1;
        // Only EBUSY is worth another try, for about 1 s; any other error ends the loop at once.
        for (int i = 0; i < 500 && (unmounted = ::umount2(mount.c_str(), 0)) != 0 && errno == EBUSY; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Detaching takes the mount out of the folder tree at once, even while it is busy.
        if (unmounted != 0)
            ::umount2(mount.c_str(), MNT_DETACH);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (::waitpid(daemon, &status, WNOHANG) != daemon) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(daemon, SIGKILL);
                ::waitpid(daemon, &status, 0);
                out.trouble = "the power-cut file system did not end";
                return out;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Read only after the file system's process has ended, so that whatever it writes up to
        // its end is included.
        std::ifstream(steps) >> out.steps;
        out.live = treeOf(backing);
        out.durable = treeOf(durable);
        out.other = treeOf(other);
        return out;
    }

    // The state before any writer ran, made in plain folders without a mount; only the two old
    // trees are filled.
    States before(const Scenario& scenario) {
        const std::string backing = m_work + "/before", other = m_work + "/before-other";
        std::system(("rm -rf '" + backing + "' '" + other + "'").c_str());
        ::mkdir(backing.c_str(), 0755);
        ::mkdir(other.c_str(), 0755);
        scenario.prepare(backing, other);
        States s;
        s.old = treeOf(backing);
        s.oldOther = treeOf(other);
        return s;
    }

private:
    std::string m_work;
};

} // namespace

TEST(PowerCut, AfterACutAtEveryStepEveryFileIsOldOrNewAndNoMovedSourceIsLost) {
    if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "needs root and /dev/fuse to mount the power-cut file system";
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/vostrel-power-cut-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string work = pattern;
    Harness harness(work);
    long cutsRun = 0;
    std::vector<std::string> allFaults;
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        States s = harness.before(scenario);
        // Cut 0 is the run without a cut. It gives the new content to compare with and the number
        // of steps, which bounds the loop below.
        const Outcome whole = harness.run(scenario, 0);
        ASSERT_EQ(whole.trouble, "");
        ASSERT_EQ(whole.writer, 0) << "the writer fails without a cut";
        ASSERT_GT(whole.steps, 0);
        s.fresh = whole.live;
        s.freshOther = whole.other;
        std::vector<std::string> faults;
        // Each cut is a complete run from freshly prepared files: 12 steps mean 12 more runs, the
        // last cut falling after the final step. The writer's status is not checked there, as it
        // may well fail once the power is gone.
        for (long cut = 1; cut <= whole.steps; ++cut) {
            const Outcome afterCut = harness.run(scenario, cut);
            ASSERT_EQ(afterCut.trouble, "") << "cut after step " << cut;
            s.cut = afterCut.durable;
            s.cutOther = afterCut.other;
            std::vector<std::string> found;
            expectEachFileOldOrNew(s.old, s.fresh, s.cut, "", found);
            expectEachFileOldOrNew(s.oldOther, s.freshOther, s.cutOther, "(other volume) ", found);
            if (scenario.notLost)
                scenario.notLost(s, found);
            for (const std::string& fault : found)
                faults.push_back("cut after step " + std::to_string(cut) + ": " + fault);
            ++cutsRun;
        }
        std::printf("power cut: %-20s %3ld cuts, %zu faults\n", scenario.name, whole.steps, faults.size());
        // Here the expectation is turned round: finding no fault fails the test. A disk left with
        // only "the new " after the first fsync, for example, matches neither the old text nor
        // "the new text". These cuts are taken out of the total again.
        if (scenario.unsafe) {
            EXPECT_FALSE(faults.empty()) << "the harness does not see the loss of a writer that loses data";
            cutsRun -= whole.steps;
            continue;
        }
        // ADD_FAILURE does not end the test, so every fault is reported and the remaining
        // scenarios still run.
        for (const std::string& fault : faults)
            ADD_FAILURE() << fault;
        allFaults.insert(allFaults.end(), faults.begin(), faults.end());
    }
    std::printf("power cut: %ld cuts of our writers in all, %zu faults\n", cutsRun, allFaults.size());
    RecordProperty("cuts", std::to_string(cutsRun));
    std::system(("rm -rf '" + work + "'").c_str());
}
