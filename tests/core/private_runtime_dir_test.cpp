#include "support/private_runtime_dir.h"

#include <QFileInfo>
#include <QProcess>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace korvex::test {
namespace {

// The variable as it was, put back at the test's end.
class RuntimeVariable {
public:
    RuntimeVariable() : previous_(qgetenv(PrivateRuntimeDir::kVariable)) {}
    ~RuntimeVariable() {
        if (previous_.isNull())
            qunsetenv(PrivateRuntimeDir::kVariable);
        else
            qputenv(PrivateRuntimeDir::kVariable, previous_);
    }

private:
    QByteArray previous_;
};

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// Without a runtime folder the process gets a private one that a program it starts sees too,
// and that goes, with what was put in it, at its end.
TEST(PrivateRuntimeDir, MakesAPrivateFolderForTheProcessAndItsChildrenThenRemovesIt) {
    RuntimeVariable saved;
    qunsetenv(PrivateRuntimeDir::kVariable);
    QString path;
    {
        PrivateRuntimeDir dir;
        path = QString::fromStdString(dir.path());
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(qEnvironmentVariable(PrivateRuntimeDir::kVariable), path);
        const QFileInfo info(path);
        ASSERT_TRUE(info.isDir());
        EXPECT_EQ(info.permissions() &
                      (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions());

        QProcess child;
        child.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("printf %s \"$XDG_RUNTIME_DIR\"")});
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(QString::fromLocal8Bit(child.readAllStandardOutput()), path);

        // What a library leaves there (the sound client's folder) goes with it.
        ASSERT_TRUE(QDir(path).mkpath(QStringLiteral("pulse")));
        QFile leftover(path + QStringLiteral("/pulse/pid"));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("1");
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(qEnvironmentVariableIsEmpty(PrivateRuntimeDir::kVariable));
}
#endif

// A runtime folder given by the session is used as it is, and left alone.
TEST(PrivateRuntimeDir, LeavesAGivenFolderAlone) {
    RuntimeVariable saved;
    QTemporaryDir given;
    ASSERT_TRUE(given.isValid());
    qputenv(PrivateRuntimeDir::kVariable, QFile::encodeName(given.path()));
    {
        PrivateRuntimeDir dir;
        EXPECT_TRUE(dir.path().empty());
        EXPECT_EQ(qEnvironmentVariable(PrivateRuntimeDir::kVariable), given.path());
    }
    EXPECT_TRUE(QFileInfo(given.path()).isDir());
    EXPECT_EQ(qEnvironmentVariable(PrivateRuntimeDir::kVariable), given.path());
}

}  // namespace
}  // namespace korvex::test
