#include "base/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace tavorix {
namespace {

TEST(SystemErrorTest, NamesTheReasonsAUserMeetsInHungarian) {
    const struct {
        int number;
        const char* reason;
    } cases[] = {
        {ENOSPC, "nincs elég szabad hely a lemezen"},
        {EROFS, "a kötet csak olvasható"},
        {EACCES, "nincs engedély a fájl eléréséhez"},
        {EPERM, "nincs engedély a fájl eléréséhez"},
        {ENOENT, "a fájl vagy a mappa nem létezik"},
        {EIO, "be- és kimeneti hiba történt"},
        {EDQUOT, "betelt a felhasználónak jutó lemezterület"},
        {EEXIST, "ezen a néven már van fájl vagy mappa"},
        {EISDIR, "ezen a néven mappa van, nem fájl"},
        {ENOTDIR, "az útvonal egyik tagja nem mappa"},
        {ELOOP, "az útvonalon szimbolikus link van, amelyet a program nem követ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemError::reason(c.number), QString::fromUtf8(c.reason)) << c.number;
    }
}

// Whatever the system answers, the user reads no English: every number gets words of its own
// or is named by its value.
TEST(SystemErrorTest, NoNumberFallsBackToTheSystemsEnglishText) {
    for (int number = 1; number < 134; ++number) {
        const QString reason = SystemError::reason(number);
        EXPECT_NE(reason, QString::fromLocal8Bit(std::strerror(number))) << number;
        EXPECT_TRUE(reason.front().isLower()) << number;
        EXPECT_FALSE(reason.endsWith(QLatin1Char('.'))) << number;
    }
    EXPECT_EQ(SystemError::reason(9999), "ismeretlen rendszerhiba (hibakód: 9999)");
}

TEST(SystemErrorTest, ASentenceStartsWithACapitalAndEndsWithAFullStop) {
    EXPECT_EQ(SystemError::sentence(EROFS), "A kötet csak olvasható.");
    EXPECT_EQ(SystemError::asSentence("érvénytelen"), "Érvénytelen.");
    EXPECT_EQ(SystemError::asSentence(QString()), QString());
}

}  // namespace
}  // namespace tavorix
