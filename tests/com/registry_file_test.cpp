// The registry file as another version, a crash or another user may have left it.

#include "platform/com/cpp/ptr.h"
#include "registry_fixture.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <sys/mount.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Its text form is in otherClass below; the two must be changed together.
const CLSID CLSID_Other = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const CLSID CLSID_Second = {0x22222222, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
// The start of a valid class line without its module, which the tests append, good or bad, as they
// need it.
const std::string otherClass = "class\tclsid={11111111-2222-3333-4444-555555555555}\tprogid=Other.Class";

// The descriptor keeps the address of c and no copy, so c must live as long as the descriptor is
// used. The last field is an address inside this test program.
ComRegistrationDescriptor ownDescriptor(const ComClassRegistration& c) {
    return {sizeof(ComRegistrationDescriptor), 1, &c, nullptr, reinterpret_cast<const void*>(&ownDescriptor)};
}

// Lives as long as the program, so descriptors may point to it.
const ComClassRegistration secondClass = {CLSID_Second, "Second.Class", 0, 0, 0, ComThreadingApartment};

// Bytes read by this process so far, by the kernel's count.
long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    // The file is made of pairs such as "rchar: 1234", one to a line. If the key is not found the
    // result is -1.
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return -1;
}

} // namespace

class RegistryFileTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        // The registry file itself is not created: each test writes its own state of it.
        std::filesystem::create_directories(root() + "/data/vostrel");
        // The lock beside the registry is the registry's own; its first use may create it.
        std::ofstream(registryFile() + ".lock");
        ::chmod((registryFile() + ".lock").c_str(), 0600);
    }
    // Truncates and rewrites the file in place, so it stays the same file with a new content,
    // unlike a replacement by rename.
    void writeRegistry(const std::string& text) const {
        std::ofstream(registryFile(), std::ios::binary | std::ios::trunc) << text;
    }
};

TEST_F(RegistryFileTest, ARewriteKeepsWhatALaterVersionWrote) {
    const std::string comment = "# kept by hand";
    const std::string futureKind = "interface\tiid={33333333-2222-3333-4444-555555555555}\tname=I%09Future";
    writeRegistry(comment + "\n" + otherClass +
                  "\tmodule=/opt/m.so\tcontrol=0\tcreatable=1\tmisc=0x00000000\ttoolbox=0\t"
                  "threading=free\tsandbox=strict%25\n" +
                  "typelib\tlibid={44444444-2222-3333-4444-555555555555}\tversion=1.2\tlcid=0\tname=L\t"
                  "help=\tmodule=/opt/m.so\tfuture=1\n" +
                  futureKind + "\n");
    // Every file under the test's root is compared, so a temporary file left behind by the rewrite
    // would show up.
    auto before = snapshot();
    const ComRegistrationDescriptor d = ownDescriptor(secondClass);
    ASSERT_EQ(ComRegisterModule(&d), S_OK) << describe(E_FAIL);
    auto after = snapshot();
    // The registry is expected to change, so it is taken out of both snapshots and its text is
    // checked separately.
    after.erase(registryFile());
    before.erase(registryFile());
    EXPECT_EQ(after, before) << "only the registry changes";

    const std::string text = registryText();
    // An unknown key has to come back byte for byte: "%25" must not turn into "%" on the way
    // through reading and writing.
    EXPECT_NE(text.find("threading=free\tsandbox=strict%25\n"), std::string::npos) << text;
    EXPECT_NE(text.find("module=/opt/m.so\tfuture=1\n"), std::string::npos) << text;
    // A line of an unknown kind is kept whole, with its escapes, though no lookup can use it.
    EXPECT_NE(text.find("\n" + futureKind + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + comment + "\n"), std::string::npos) << text;
    ComClassEntry entry;
    // The old class can still be found beside the new one, so the unknown keys did not make its
    // line unusable.
    EXPECT_EQ(ComFindClass(&CLSID_Other, &entry), S_OK);
    EXPECT_EQ(ComFindClass(&CLSID_Second, &entry), S_OK);
}

TEST_F(RegistryFileTest, ADamagedFileIsReportedWithItsLineAndLeftAsItIs) {
    // A path longer than the system allows whose first PATH_MAX - 1 bytes name a real module: cut to
    // fit, it would load that module instead of failing.
    const std::string module = copyModule();
    // The leading slashes fill the path up so that the module's name ends exactly at byte PATH_MAX
    // - 1. Several slashes count as one, so the cut path would be the real module; ".other" is
    // what makes it too long.
    const std::string tooLong = std::string(PATH_MAX - 1 - module.size(), '/') + module + ".other";
    struct Row {
        std::string text;
        int line;
        const char* reason;
    };
    // The first row differs from a good line only in its missing newline, which is the sign of a
    // write that stopped. The rows with "%00" and the long path name a real module up to the point
    // of damage, so a reader that cut them there would load it.
    const Row rows[] = {
        {otherClass + "\tmodule=/opt/m.so", 1, "cut short"},
        {"# comment\ngarbage line\n", 2, "does not begin with a kind"},
        {"class\tclsid={not a guid}\tmodule=/x.so\n", 1, "clsid is not a GUID"},
        {otherClass + "\tmodule=/x.so\tprogid\n", 1, "is not of the form key=value"},
        {otherClass + "\tmodule=/x.so\tprogid=Twice\n", 1, "\"progid\" is given twice"},
        {otherClass + "\tmodule=/a%2g.so\n", 1, "'%' that is not followed"},
        {otherClass + "\tmodule=" + module + "%00.evil\n", 1, "module holds a NUL byte"},
        {otherClass + "\tmodule=" + tooLong + "\n", 1, "more than the 4095 allowed"},
        {otherClass + "\n", 1, "has no module"},
        {otherClass + "\tmodule=/x.so\tthreading=neutral\n", 1, "threading is none of"},
        {otherClass + "\tmodule=/x.so\tmisc=12abc\n", 1, "misc is not a 32-bit number"},
        {"typelib\tname=NoId\n", 1, "has no libid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 120));
        writeRegistry(row.text);
        ComClassEntry entry;
        // The lookup fails even where the damage is not in the line of the class asked for: a
        // damaged file gives no answers at all.
        EXPECT_EQ(ComFindClass(&CLSID_Other, &entry), REGDB_E_READREGDB);
        const std::string message = describe(REGDB_E_READREGDB);
        EXPECT_NE(
            message.find("\"" + registryFile() + "\" is damaged at line " + std::to_string(row.line) + ": "),
            std::string::npos)
            << message;
        EXPECT_NE(message.find(row.reason), std::string::npos) << message;
        com::Ptr<IUnknown> object;
        // Activation must pass on the same code and not report the class as merely unregistered.
        EXPECT_EQ(
            CoCreateInstance(&CLSID_Other, nullptr, CLSCTX_INPROC_SERVER, &IID_IUnknown, object.putVoid()),
            REGDB_E_READREGDB);

        // Registering does not rewrite it: that would drop the line.
        const auto before = snapshot();
        const ComRegistrationDescriptor d = ownDescriptor(secondClass);
        EXPECT_EQ(ComRegisterModule(&d), REGDB_E_WRITEREGDB);
        EXPECT_NE(describe(REGDB_E_WRITEREGDB).find("It is left as it is"), std::string::npos);
        // Holds for the content as well as for the set of files: the failed registration leaves
        // nothing new beside the registry.
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(RegistryFileTest, AnythingButAFileIsRefusedAtOnce) {
    struct Row {
        const char* kind;
        int (*make)(const char* path);
        const char* is;
    };
    // A plain open of a FIFO for reading waits until someone writes to it, so a lookup that did
    // not look at the kind first would hang here.
    const Row rows[] = {
        {"FIFO", [](const char* path) { return ::mkfifo(path, 0600); }, "is a FIFO"},
        {"folder", [](const char* path) { return ::mkdir(path, 0700); }, "is a folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Clears whatever the row before put there, be it a FIFO or a folder; mkfifo and mkdir
        // both fail on an existing path.
        std::filesystem::remove_all(registryFile());
        ASSERT_EQ(row.make(registryFile().c_str()), 0);
        const auto before = snapshot();
        ComClassEntry entry;
        EXPECT_EQ(ComFindClass(&CLSID_Other, &entry), REGDB_E_READREGDB);
        EXPECT_NE(describe(REGDB_E_READREGDB).find(registryFile() + "\" " + row.is), std::string::npos)
            << describe(REGDB_E_READREGDB);
        // Registration must refuse it as well: a rename over the FIFO would silently replace it.
        const ComRegistrationDescriptor d = ownDescriptor(secondClass);
        EXPECT_EQ(ComRegisterModule(&d), REGDB_E_WRITEREGDB);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(RegistryFileTest, LookupsReadAnUnchangedFileOnceAndSeeEveryChange) {
    std::string text;
    // The 3000 lines make the file large enough for one more reading of it to stand out in the
    // byte count.
    for (int i = 0; i < 3000; ++i) {
        char clsid[COM_GUID_STRING_LENGTH + 1];
        const GUID guid = {0xA0000000u + unsigned(i), 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
        ComGuidToString(&guid, clsid);
        text += std::string("class\tclsid=") + clsid + "\tprogid=Class." + std::to_string(i) +
                "\tmodule=/opt/m.so\n";
    }
    // The class looked up stands last, so its offset in the file is the length of all the text
    // before it, which is used for the edit in place below.
    writeRegistry(text + otherClass + "\tmodule=/opt/first.so\n");
    ComClassEntry entry;
    ASSERT_EQ(ComFindClass(&CLSID_Other, &entry), S_OK);
    // A file changed this very moment is compared again until its times can tell the next change.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // This lookup may still read the file; the count begins only after it.
    ASSERT_EQ(ComFindClass(&CLSID_Other, &entry), S_OK);
    const long long before = bytesRead();
    // Looks up by another key, the program id, and expects the same loaded data to serve it.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(ComFindClassByProgId("Class.2999", &entry), S_OK);
    // A single full reading would exceed half the file's size. The margin leaves room for the
    // small reads around the lookups, such as that of the counter itself.
    EXPECT_LT(bytesRead() - before, (long long)text.size() / 2) << "the unchanged file was read again";

    // Another program's changes, by a rename as ours or in place with the same length, are seen.
    const std::string renamed = registryFile() + ".new";
    // "first", "secnd" and "third" have five letters each, so the size of the file never tells the
    // versions apart.
    std::ofstream(renamed) << text << otherClass << "\tmodule=/opt/secnd.so\n";
    ASSERT_EQ(::rename(renamed.c_str(), registryFile().c_str()), 0);
    ASSERT_EQ(ComFindClass(&CLSID_Other, &entry), S_OK);
    EXPECT_EQ(std::string(entry.modulePath), "/opt/secnd.so");
    {
        // Opened for reading and writing, so the file is not truncated and remains the same one.
        std::fstream file(registryFile(), std::ios::in | std::ios::out | std::ios::binary);
        // Goes to the tab before "module" in the last line; the text written from there has the
        // length of what it covers.
        file.seekp(std::streamoff(text.size() + otherClass.size()));
        file << "\tmodule=/opt/third.so\n";
    }
    ASSERT_EQ(ComFindClass(&CLSID_Other, &entry), S_OK);
    EXPECT_EQ(std::string(entry.modulePath), "/opt/third.so");
}

// On a file system that keeps whole seconds, a change of the same size within the second of the last
// read leaves size and times as they were: the registry still sees it.
TEST_F(RegistryFileTest, AnEditOfTheSameSizeWithinTheTimestampStepIsSeen) {
    // Mounting needs root, and without mkfs.ext4 there is no volume to mount; the test is then
    // skipped, not failed.
    if (::geteuid() != 0 || std::system("command -v mkfs.ext4 >/dev/null") != 0)
        GTEST_SKIP() << "needs root and mkfs.ext4 to mount a volume of whole-second times";
    // 128-byte inodes have no room for fractions of seconds.
    const std::string image = root() + "/seconds.img";
    // The registry lives below this folder, so mounting the volume here puts it on whole-second
    // times.
    const std::string volume = root() + "/data";
    const std::string make = "truncate -s 8M " + image + " && mkfs.ext4 -q -F -I 128 " + image + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::filesystem::remove_all(volume);
    std::filesystem::create_directories(volume);
    // Containers often offer no loop device, which says nothing about the registry, so this skips
    // as well.
    if (std::system(("mount -o loop " + image + " " + volume + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no loop device here";
    // Unmounts on every way out of the test, a failed ASSERT included, and before the fixture's
    // TearDown. MNT_DETACH takes the volume out of the tree even if a file on it is still open.
    struct Unmount {
        std::string folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{volume};
    // The mounted volume starts out without the folder that SetUp made, so it is created again on
    // it.
    std::filesystem::create_directories(volume + "/vostrel");

    // Start just after the beginning of a second (the file times' clock lags by a tick), so that what
    // follows falls within it.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Wakes about 50 ms into the next second: at 0.30 s it sleeps for 0.75 s. The sleep is always
    // longer than zero, as tv_nsec stays below 1,000,000,000.
    std::this_thread::sleep_for(std::chrono::nanoseconds(1'050'000'000 - now.tv_nsec));
    writeRegistry(otherClass + "\tmodule=/opt/first.so\n");
    ComClassEntry entry;
    ASSERT_EQ(ComFindClass(&CLSID_Other, &entry), S_OK);
    EXPECT_EQ(std::string(entry.modulePath), "/opt/first.so");
    // Same file, same length and, within this second, the same times, so none of these can reveal
    // the edit.
    writeRegistry(otherClass + "\tmodule=/opt/other.so\n");
    ASSERT_EQ(ComFindClass(&CLSID_Other, &entry), S_OK);
    // A registry that relied on size and times alone would still answer "/opt/first.so" here.
    EXPECT_EQ(std::string(entry.modulePath), "/opt/other.so");
}
