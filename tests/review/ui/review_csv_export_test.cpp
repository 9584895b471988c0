/*
 * Runs the CSV export adapter against a temporary home folder and a fake save dialog, then checks
 * what the caller hears back. The dialog's prepared answer decides the path taken: a writable
 * path, no path, or a path in a folder that does not exist.
 */
#include "review/ui/review_csv_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/file_dialogs.h"
#include "platform/user_folders.h"
#include "support/fake_file_dialogs.h"

namespace korvex {
namespace {

class CsvExportAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        setUserFolderEnvOverride(UserFolderEnv{tmp.path(), std::nullopt});
        setFileDialogsOverride(dialogs);
        Series s;
        s.shots.push_back(Shot{});
        request.series = {s};
        request.matchType = "60 Shot Match";
        request.totalShots = 60;
    }
    void TearDown() override {
        // Both overrides outlive the fixture object unless cleared here, and would leave later
        // tests with this test's dialog and a deleted folder.
        setFileDialogsOverride(nullptr);
        setUserFolderEnvOverride(std::nullopt);
    }
    ActionOutcome run() {
        // Starts as a failure, so a handler that was not called cannot pass for done or cancelled.
        ActionOutcome got = ActionOutcome::failed("not answered");
        const CsvExportInput in{request, Duration{}, "Unknown", "Unknown", ""};
        CsvExportAdapter().exportSession(in, [&](ActionOutcome o) { got = o; });
        return got;
    }
    QTemporaryDir tmp;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    ReviewRequest request;
};

TEST_F(CsvExportAdapterTest, TheReviewGetsThePathACancelOrTheWriteFailure) {
    dialogs->saveAnswer = tmp.path() + "/out.csv";
    ActionOutcome o = run();
    ASSERT_EQ(o.kind, ActionOutcome::Kind::done) << o.value.toStdString();
    EXPECT_EQ(o.value, tmp.path() + "/out.csv");
    QFile f(o.value);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBF"));

    dialogs->saveAnswer = std::nullopt;
    EXPECT_EQ(run().kind, ActionOutcome::Kind::cancelled);

    dialogs->saveAnswer = tmp.path() + "/missing-folder/out.csv";
    o = run();
    EXPECT_EQ(o.kind, ActionOutcome::Kind::failed);
    // The prefix also tells a real write failure from the "not answered" that run() starts with.
    EXPECT_TRUE(o.value.startsWith("Exception: ")) << o.value.toStdString();
}

}  // namespace
}  // namespace korvex
