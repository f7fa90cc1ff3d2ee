#include "base/LatencyPriority.h"

#include <gtest/gtest.h>

#include <string>

namespace tavorix {
namespace {

// Means that work as listed ("R" set realtime, "r" service realtime, "N" set nice, "n" service
// nice) and note each try in `tried`.
LatencyPriority::Means means(const std::string& working, std::string& tried) {
    auto one = [&working, &tried](char c) {
        return [&working, &tried, c] {
            tried += c;
            return working.find(c) != std::string::npos;
        };
    };
    return {one('R'), one('r'), one('N'), one('n')};
}

TEST(LatencyPriorityTest, TakesTheFirstMeansThatWorksAndTriesNoFurther) {
    struct Case {
        std::string working;
        LatencyPriority::Grant grant;
        std::string tried;
    };
    const Case cases[] = {
        {"RrNn", LatencyPriority::Grant::realtime, "R"},
        {"rNn", LatencyPriority::Grant::realtimeByService, "Rr"},
        {"Nn", LatencyPriority::Grant::raisedNice, "RrN"},
        {"n", LatencyPriority::Grant::raisedNiceByService, "RrNn"},
        {"", LatencyPriority::Grant::none, "RrNn"},
    };
    for (const auto& c : cases) {
        std::string tried;
        EXPECT_EQ(LatencyPriority::raise(means(c.working, tried)), c.grant) << c.working;
        EXPECT_EQ(tried, c.tried) << c.working;
    }
}

}  // namespace
}  // namespace tavorix
