#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include "ContentScene.h"

namespace tavorix::testing {

namespace {

using StripsTest = ContentSceneTest;

TEST_F(StripsTest, WithoutClipsTheStripSaysSo) {
    EXPECT_TRUE(scene_.item("noClips")->isVisible());
    EXPECT_EQ(text("noClips").toStdString(), "Még nincs klip");
    EXPECT_EQ(scene_.find("clipTile-0"), nullptr);
}

TEST_F(StripsTest, ClipTilesFollowTheModelsOrderAndShowTheirLength) {
    setClips(QVariantList{clipEntry("a", "Reggel", 75.4), clipEntry("b", "Délután", 12),
                          clipEntry("c", "Este", 180)});
    settle();
    EXPECT_FALSE(scene_.item("noClips")->isVisible());
    const char* names[] = {"Reggel", "Délután", "Este"};
    const char* lengths[] = {"1:15", "0:12", "3:00"};
    double previousX = -1;
    for (int i = 0; i < 3; ++i) {
        QQuickItem* tile = scene_.item(("clipTile-" + std::to_string(i)).c_str());
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->property("name").toString().toStdString(), names[i]);
        EXPECT_EQ(tile->size(), QSizeF(80, 45));
        EXPECT_GT(tile->x(), previousX);
        previousX = tile->x();
        QQuickItem* duration = tile->findChild<QQuickItem*>("duration");
        ASSERT_NE(duration, nullptr);
        EXPECT_EQ(duration->property("text").toString().toStdString(), lengths[i]);
        // No thumbnail file: the tile stays black.
        EXPECT_FALSE(tile->findChild<QQuickItem*>("thumbnail")->property("hasPicture").toBool());
    }
}

TEST_F(StripsTest, AThumbnailShowsOnceItsFileExists) {
    QTemporaryDir folder;
    const QString thumbnail = QDir(folder.path()).filePath("a.jpg");
    setClips(QVariantList{clipEntry("a", "Reggel", 10, thumbnail)});
    QQuickItem* before = scene_.item("clipTile-0");
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(before->findChild<QQuickItem*>("thumbnail")->property("hasPicture").toBool());
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(thumbnail));
    // The model announces the finished thumbnail with a list that reads as before.
    QMetaObject::invokeMethod(model()->property("clips").value<QObject*>(), "thumbnailsChanged");
    QQuickItem* tile = scene_.item("clipTile-0");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->findChild<QQuickItem*>("thumbnail")->property("hasPicture").toBool());
}

TEST_F(StripsTest, ClickingAClipPlaysItAndMovesTheMarkWithoutMovingTiles) {
    setClips(QVariantList{clipEntry("a", "Reggel", 10), clipEntry("b", "Este", 20)});
    set("selectedClipID", "a");
    settle();
    QQuickItem* first = scene_.item("clipTile-0");
    QQuickItem* second = scene_.item("clipTile-1");
    const QRectF before = second->mapRectToScene(QRectF(QPointF(), second->size()));
    auto frameColour = [](QQuickItem* tile) {
        return tile->findChild<QQuickItem*>("selectionFrame")
            ->property("lineColour")
            .value<QColor>();
    };
    EXPECT_EQ(frameColour(first), QColor::fromRgbF(0.24, 0.88, 0.75));
    EXPECT_EQ(frameColour(second).alpha(), 0);

    click(second);
    EXPECT_EQ(calls(), QStringList{"play b"});
    EXPECT_EQ(get("mode").toInt(), modeValue("loop"));
    EXPECT_TRUE(second->property("selected").toBool());
    EXPECT_FALSE(first->property("selected").toBool());
    EXPECT_EQ(frameColour(second), QColor::fromRgbF(0.24, 0.88, 0.75));
    EXPECT_EQ(frameColour(first).alpha(), 0);
    EXPECT_EQ(second->mapRectToScene(QRectF(QPointF(), second->size())), before);
}

TEST_F(StripsTest, TheClipMenuRenamesRevealsAndDeletes) {
    setClips(QVariantList{clipEntry("a", "Reggel", 10), clipEntry("b", "Este", 20)});
    settle();
    click(scene_.item("clipTile-1"), Qt::RightButton);
    clickWhenShown("renameItem");
    QQuickItem* field = scene_.item("renameField");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); }));
    EXPECT_EQ(field->property("text").toString().toStdString(), "Este");

    // The field takes the keyboard with the old name selected: typing replaces it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }));
    EXPECT_EQ(field->property("selectedText").toString().toStdString(), "Este");
    QTest::keyClick(scene_.window(), 'E');
    QTest::keyClick(scene_.window(), 'j');
    QTest::keyClick(scene_.window(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->isVisible(); }));
    EXPECT_EQ(calls(), QStringList{"rename b Ej"});

    // Escape leaves the name as it was.
    click(scene_.item("clipTile-1"), Qt::RightButton);
    clickWhenShown("renameItem");
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }));
    QTest::keyClick(scene_.window(), 'N');
    QTest::keyClick(scene_.window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->isVisible(); }));
    EXPECT_EQ(calls(), QStringList{"rename b Ej"});

    click(scene_.item("clipTile-1"), Qt::RightButton);
    clickWhenShown("revealItem");
    click(scene_.item("clipTile-1"), Qt::RightButton);
    clickWhenShown("deleteItem");
    EXPECT_EQ(calls(), (QStringList{"rename b Ej", "reveal b", "delete b"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene_.find("clipTile-1") == nullptr; }));
    EXPECT_NE(scene_.find("clipTile-0"), nullptr);
}

TEST_F(StripsTest, BackgroundTilesAreNamedByKindAndPositionAndVideosShowTheirPoster) {
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(dir.filePath("a.jpg")));
    ASSERT_TRUE(image.save(dir.filePath("b.jpeg")));
    setBackgrounds(QStringList{dir.filePath("a.jpg"), dir.filePath("b.mov")});
    settle();

    QQuickItem* still = scene_.item("backgroundTile-a.jpg");
    QQuickItem* video = scene_.item("backgroundTile-b.mov");
    ASSERT_TRUE(still && video);
    EXPECT_EQ(still->property("name").toString().toStdString(), "Háttérkép 1");
    EXPECT_EQ(video->property("name").toString().toStdString(), "Háttérvideó 2");
    EXPECT_EQ(video->findChild<QQuickItem*>("picture")->property("source").toString(),
              dir.filePath("b.jpeg"));
    EXPECT_TRUE(video->findChild<QQuickItem*>("picture")->property("hasPicture").toBool());
    EXPECT_TRUE(video->findChild<QQuickItem*>("playMark")->isVisible());
    EXPECT_FALSE(still->findChild<QQuickItem*>("playMark")->isVisible());

    // The built-in ones come first; the choice follows the model.
    EXPECT_LT(scene_.item("backgroundTile-none")->x(), scene_.item("backgroundTile-blur")->x());
    EXPECT_LT(scene_.item("backgroundTile-blur")->x(), still->x());
    EXPECT_TRUE(scene_.item("backgroundTile-blur")->property("selected").toBool());
    click(still);
    EXPECT_EQ(get("backgroundID").toString(), "a.jpg");
    EXPECT_TRUE(still->property("selected").toBool());
    EXPECT_FALSE(scene_.item("backgroundTile-blur")->property("selected").toBool());

    // Deleting the first renumbers the second.
    click(still, Qt::RightButton);
    clickWhenShown("deleteItem");
    EXPECT_EQ(calls(), QStringList{"deleteBackground " + dir.filePath("a.jpg")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene_.find("backgroundTile-a.jpg") == nullptr; }));
    EXPECT_EQ(scene_.item("backgroundTile-b.mov")->property("name").toString().toStdString(),
              "Háttérvideó 1");
}

TEST_F(StripsTest, TheAddButtonCancelsAVideoBeingPreparedAndWaitsForTheEndOfARecording) {
    QQuickItem* add = scene_.item("addBackground");
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(scene_.item("addSpinner")->isVisible());
    EXPECT_EQ(add->property("tip").toString().toStdString(), "Saját kép vagy videó hozzáadása…");
    click(add);
    EXPECT_EQ(get("backgroundRequests").toInt(), 1);

    set("isAddingVideo", true);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(scene_.item("addSpinner")->isVisible());
    EXPECT_EQ(add->property("tip").toString().toStdString(), "Videó előkészítése…");
    click(add);
    EXPECT_EQ(get("backgroundRequests").toInt(), 1);
    EXPECT_EQ(calls(), QStringList{"cancel video"});

    set("isAddingVideo", false);
    setPhase("recording");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(scene_.item("backgroundDrop")->isEnabled());
}

TEST_F(StripsTest, PicturesAndMoviesDroppedOnTheBackgroundStripAreAdded) {
    settle();
    QQuickItem* strip = scene_.item("backgroundStrip");
    const QPoint over = strip->mapToScene(QPointF(strip->width() / 2, 20)).toPoint();
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(scene_.window(), &enter);
        QDropEvent dropped(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(scene_.window(), &dropped);
    };
    drop({QUrl::fromLocalFile("/home/me/notes.txt")});
    EXPECT_TRUE(calls().isEmpty());
    drop({QUrl("https://example.com/a.jpg"), QUrl::fromLocalFile("/home/me/Tengerpart nyár.MOV")});
    EXPECT_EQ(calls(), QStringList{"add /home/me/Tengerpart nyár.MOV"});
    setPhase("recording");
    drop({QUrl::fromLocalFile("/home/me/a.png")});
    EXPECT_EQ(calls().size(), 1);
}

}  // namespace

}  // namespace tavorix::testing
