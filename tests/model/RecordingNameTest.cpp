/*
 * Checks that recordingName builds the Hungarian clip title from a date and time: no leading zero
 * on day or hour, two-digit minutes, hours past twelve.
 */
#include "model/RecordingName.h"

#include <gtest/gtest.h>

#include "ModelPrinting.h"

namespace tavorix::testing {
namespace {

TEST(RecordingNameTest, NamesTheMomentInHungarianWithAbbreviatedMonthAndTwentyFourHourClock) {
    EXPECT_EQ(recordingName(QDateTime(QDate(2026, 3, 5), QTime(9, 7))),
              QString::fromUtf8("Felvétel – márc. 5. 9:07"));
    EXPECT_EQ(recordingName(QDateTime(QDate(2026, 12, 30), QTime(21, 45))),
              QString::fromUtf8("Felvétel – dec. 30. 21:45"));
}

}  // namespace
}  // namespace tavorix::testing
