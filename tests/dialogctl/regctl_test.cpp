// The registration tool, run as a user runs it, against the sandboxed registry of this test.

#include "platform/com/registry.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs the regctl program from the test executable's own directory as a child process and judges
// it by exit status and standard error. The first test registers a library, looks its class up
// from this process and unregisters it again, so tool and test must see the same registry. The
// second pins the failure codes: 1 for a file that cannot be registered, 2 for a wrong command
// line.
struct RegctlRun {
    int status;
    QString errors;
};

RegctlRun regctl(const QStringList& arguments) {
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/regctl"), arguments);
    process.waitForFinished(30000);
    // A crashed process gives -1, which no test expects, so it cannot pass for one of the tool's
    // own codes.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

QString besideTest(const char* name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

} // namespace

TEST(Regctl, RegistersAndUnregistersALibraryByPath) {
    ComClassEntry entry;
    ASSERT_EQ(regctl({besideTest("Pendlow.so")}).status, 0);
    ASSERT_EQ(ComFindClassByProgId("Pendlow.UserControl1", &entry), S_OK);
    EXPECT_EQ(QString::fromUtf8(entry.modulePath), besideTest("Pendlow.so"));
    ASSERT_EQ(regctl({QStringLiteral("-u"), besideTest("Pendlow.so")}).status, 0);
    EXPECT_EQ(ComFindClassByProgId("Pendlow.UserControl1", &entry), REGDB_E_CLASSNOTREG);
}

TEST(Regctl, RefusesWhatIsNotAControlLibraryAndWrongCommandLines) {
    const RegctlRun notControl = regctl({besideTest("libplatform.so")});
    EXPECT_EQ(notControl.status, 1);
    EXPECT_TRUE(notControl.errors.contains(QStringLiteral("has no DllRegisterServer entry point")));
    const RegctlRun missing = regctl({besideTest("Missing.so")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.errors.contains(QStringLiteral("cannot find")));
    EXPECT_EQ(regctl({}).status, 2);
    EXPECT_EQ(regctl({QStringLiteral("-x"), besideTest("Pendlow.so")}).status, 2);
}
