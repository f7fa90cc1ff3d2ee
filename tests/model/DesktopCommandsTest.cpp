/*
 * Checks two requests that touch the world outside the model: starting OBS from its desktop entry,
 * and adding a background from a path that is already known. The rig's fake desktop records
 * launches and file requests, so the tests read those records instead of starting programs or
 * showing dialogs.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "ModelFixture.h"

namespace tavorix::testing {

namespace {

TEST_F(ModelTest, OpeningObsLaunchesItsDesktopEntryOnlyWhenInstalled) {
    startWithCamera();
    model().openOBS();
    EXPECT_TRUE(rig.desktop->launched.empty());
    rig.desktop->applications[AppModel::obsDesktopEntry] = "/usr/share/applications/obs.desktop";
    model().openOBS();
    EXPECT_EQ(rig.desktop->launched, std::vector<QString>{"/usr/share/applications/obs.desktop"});
}

TEST_F(ModelTest, AFileGivenDirectlyIsAddedAndChosenLikeAChosenOne) {
    startWithCamera();
    QTemporaryDir folder;
    const QString picture = QDir(folder.path()).filePath("beach.png");
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));

    model().backgrounds()->addBackgroundFile(picture);
    ASSERT_EQ(model().backgrounds()->backgrounds().size(), 1);
    EXPECT_EQ(model().backgrounds()->backgroundID(),
              QFileInfo(model().backgrounds()->backgrounds().front()).fileName());
    // The path was handed over, so no file request may have reached the desktop.
    EXPECT_TRUE(rig.desktop->fileRequests.empty());

    // A path without a file must leave the one background in place and report an error.
    model().backgrounds()->addBackgroundFile(QDir(folder.path()).filePath("missing.png"));
    EXPECT_EQ(model().backgrounds()->backgrounds().size(), 1);
    EXPECT_TRUE(model().error().startsWith(QString::fromUtf8("A kép nem használható: ")))
        << model().error().toStdString();
}

}  // namespace

}  // namespace tavorix::testing
