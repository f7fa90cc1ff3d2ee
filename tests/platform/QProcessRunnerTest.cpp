#include "platform/QProcessRunner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <optional>

namespace tavorix {
namespace {

class QProcessRunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_app_installer";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr)
            new QCoreApplication(argc, argv);
    }

    struct Result {
        bool started = false;
        std::optional<ProcessRunner::Outcome> outcome;
    };
    // Runs the program and waits (at most 20 s) for its end.
    Result run(const QString& program, const QStringList& arguments) {
        QProcessRunner runner;
        Result result;
        QEventLoop loop;
        runner.run(program, arguments,
                   {[&] { result.started = true; },
                    [&](const ProcessRunner::Outcome& outcome) {
                        result.outcome = outcome;
                        loop.quit();
                    }});
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!result.outcome)
            loop.exec();
        return result;
    }
};

TEST_F(QProcessRunnerTest, ReportsTheExitCodeAndTheErrorOutputInTheCLocale) {
    const auto result = run("/bin/ls", {"/nonexistent-tavorix-path"});
    EXPECT_TRUE(result.started);
    ASSERT_TRUE(result.outcome);
    EXPECT_EQ(result.outcome->end, ProcessRunner::Outcome::End::exited);
    EXPECT_NE(result.outcome->exitCode, 0);
    EXPECT_TRUE(result.outcome->errorOutput.contains("No such file or directory"))
        << result.outcome->errorOutput.toStdString();
}

TEST_F(QProcessRunnerTest, ArgumentsReachTheProgramUnchanged) {
    // No shell: the quote, the spaces and the semicolon stay inside one argument each.
    const QString tricky = "/x'; exit 3 \"";
    EXPECT_EQ(run("/usr/bin/test", {tricky, "=", tricky}).outcome.value().exitCode, 0);
    EXPECT_EQ(run("/usr/bin/test", {tricky, "=", "/x'"}).outcome.value().exitCode, 1);
}

TEST_F(QProcessRunnerTest, AMissingProgramFailsToStart) {
    const auto result = run("/nonexistent/pkexec", {});
    EXPECT_FALSE(result.started);
    ASSERT_TRUE(result.outcome);
    EXPECT_EQ(result.outcome->end, ProcessRunner::Outcome::End::failedToStart);
}

TEST_F(QProcessRunnerTest, ASuccessExitsWithZero) {
    const auto result = run("/bin/true", {});
    ASSERT_TRUE(result.outcome);
    EXPECT_EQ(result.outcome->end, ProcessRunner::Outcome::End::exited);
    EXPECT_EQ(result.outcome->exitCode, 0);
}

}  // namespace
}  // namespace tavorix
