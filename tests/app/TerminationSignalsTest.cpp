#include "app/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QTest>
#include <csignal>
#include <vector>

#include "AppTestApplication.h"

namespace tavorix::testing {

namespace {

TEST(TerminationSignalsTest, EachEndingSignalArrivesThroughTheEventLoop) {
    ensureAppTestApplication();
    TerminationSignals watched;
    std::vector<int> received;
    QObject::connect(&watched, &TerminationSignals::received,
                     [&](int number) { received.push_back(number); });
    // Without the handler each of these ends the test program.
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_EQ(std::raise(number), 0);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !received.empty() && received.back() == number; }));
    }
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
}

TEST(TerminationSignalsTest, TheEarlierDispositionsComeBackWhenItGoes) {
    ensureAppTestApplication();
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        TerminationSignals watched;
        struct sigaction during {};
        ASSERT_EQ(::sigaction(SIGTERM, nullptr, &during), 0);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace

}  // namespace tavorix::testing
