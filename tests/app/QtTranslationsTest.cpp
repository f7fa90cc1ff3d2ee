#include <gtest/gtest.h>

#include <QCoreApplication>

#include "AppTestApplication.h"
#include "app/QtTranslations.h"

namespace tavorix::testing {

namespace {

// Qt's own buttons and its dialogs' texts read in Hungarian once the catalogue is in.
TEST(QtTranslations, QtsOwnTextsReadInHungarian) {
    ensureAppTestApplication();
    ASSERT_TRUE(QtTranslations::install());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Mégse");
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Open").toStdString(), "Open");
}

}  // namespace

}  // namespace tavorix::testing
