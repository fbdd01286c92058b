// main() of every test executable: a sandboxed environment and a QApplication.
//
// Tests never touch the user's real home: HOME and the XDG folders point into a fresh temporary folder
// before Qt starts, and the folder is removed at the end. Without a display the offscreen platform is
// used, also while CTest lists the tests.

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

int main(int argc, char** argv) {
    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/vostrel-test-XXXXXX"));
    if (!sandbox.isValid())
        return 2;
    const QByteArray root = sandbox.path().toLocal8Bit();
    for (const char* sub : {"/home", "/data", "/config", "/cache", "/runtime", "/system-data", "/system-config"}) {
        const QByteArray dir = root + sub;
        ::mkdir(dir.constData(), 0700);
    }
    ::setenv("HOME", (root + "/home").constData(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    // An installed copy of the program must not lend the tests its system-wide files.
    ::setenv("XDG_DATA_DIRS", (root + "/system-data").constData(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root + "/system-config").constData(), 1);
    // Nor the user's desktop session: its portal would answer the file dialogs the tests drive.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vostrel"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
