#include <QDir>
#include <QImage>
#include <QMimeData>

#include "ModelScene.h"
#include "fakes/NumberedMovie.h"

namespace tavorix::testing {

namespace {

class StripsTest : public ModelSceneTest {
protected:
    // The clip of that row as the model lists it.
    Clip clipAt(std::size_t row) { return model().clips()->clips().at(row); }
    QString moviePath(const Clip& clip) { return model().store().videoPath(clip); }
    // A movie of `frames` frames in the rig's folder, under that name.
    QString movie(const QString& name, int frames) {
        const QString path = rig.directory.filePath(name);
        EXPECT_TRUE(fakes::NumberedMovie::regular(frames, 30).write(path)) << path.toStdString();
        return path;
    }
};

TEST_F(StripsTest, WithoutClipsTheStripSaysSo) {
    show();
    EXPECT_TRUE(scene_->item("noClips")->isVisible());
    EXPECT_EQ(text("noClips").toStdString(), "Még nincs klip");
    EXPECT_EQ(scene_->find("clipTile-0"), nullptr);
}

TEST_F(StripsTest, ClipTilesFollowTheModelsOrderAndShowTheirLength) {
    // The library lists the newest first.
    for (const auto& [name, seconds] :
         {std::pair{"Este", 180.0}, std::pair{"Délután", 12.0}, std::pair{"Reggel", 75.4}}) {
        ClipStore::Recording recording;
        recording.duration = seconds;
        rig.addClip(QString::fromUtf8(name), recording);
    }
    show();
    draw();
    EXPECT_FALSE(scene_->item("noClips")->isVisible());
    const char* names[] = {"Reggel", "Délután", "Este"};
    const char* lengths[] = {"1:15", "0:12", "3:00"};
    double previousX = -1;
    for (int i = 0; i < 3; ++i) {
        QQuickItem* tile = scene_->item(("clipTile-" + std::to_string(i)).c_str());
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
    rig.addClip("Reggel");
    show();
    QQuickItem* before = scene_->item("clipTile-0");
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(before->findChild<QQuickItem*>("thumbnail")->property("hasPicture").toBool());
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(model().store().thumbnailPath(clipAt(0))));
    // The model announces the finished thumbnail with a list that reads as before.
    model().clips()->thumbnailMade();
    QQuickItem* tile = scene_->item("clipTile-0");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->findChild<QQuickItem*>("thumbnail")->property("hasPicture").toBool());
}

TEST_F(StripsTest, ClickingAClipPlaysItAndMovesTheMarkWithoutMovingTiles) {
    rig.addClip("Este");
    rig.addClip("Reggel");
    rig.settings->values["playOnLaunch"] = false;
    show();
    ASSERT_EQ(model().clips()->selectedClipID(), clipAt(0).id);
    const std::size_t opened = rig.clipOpens.size();
    draw();
    QQuickItem* first = scene_->item("clipTile-0");
    QQuickItem* second = scene_->item("clipTile-1");
    const QRectF before = second->mapRectToScene(QRectF(QPointF(), second->size()));
    auto frameColour = [](QQuickItem* tile) {
        return tile->findChild<QQuickItem*>("selectionFrame")
            ->property("lineColour")
            .value<QColor>();
    };
    EXPECT_EQ(frameColour(first), QColor::fromRgbF(0.24, 0.88, 0.75));
    EXPECT_EQ(frameColour(second).alpha(), 0);

    click(second);
    // The loop plays the second clip's movie.
    ASSERT_EQ(rig.clipOpens.size(), opened + 1);
    EXPECT_EQ(rig.clipOpens.back().path, moviePath(clipAt(1)));
    EXPECT_EQ(model().clips()->selectedClipID(), clipAt(1).id);
    EXPECT_EQ(model().loop()->mode(), SourceMode::loop);
    EXPECT_TRUE(second->property("selected").toBool());
    EXPECT_FALSE(first->property("selected").toBool());
    EXPECT_EQ(frameColour(second), QColor::fromRgbF(0.24, 0.88, 0.75));
    EXPECT_EQ(frameColour(first).alpha(), 0);
    EXPECT_EQ(second->mapRectToScene(QRectF(QPointF(), second->size())), before);
}

TEST_F(StripsTest, TheClipMenuRenamesRevealsAndDeletes) {
    rig.addClip("Este");
    rig.addClip("Reggel");
    show();
    draw();
    const Clip evening = clipAt(1);
    click(scene_->item("clipTile-1"), Qt::RightButton);
    clickWhenShown("renameItem");
    QQuickItem* field = scene_->item("renameField");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); }));
    EXPECT_EQ(field->property("text").toString().toStdString(), "Este");

    // The field takes the keyboard with the old name selected: typing replaces it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }));
    EXPECT_EQ(field->property("selectedText").toString().toStdString(), "Este");
    QTest::keyClick(scene_->window(), 'E');
    QTest::keyClick(scene_->window(), 'j');
    QTest::keyClick(scene_->window(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->isVisible(); }));
    EXPECT_EQ(clipAt(1).name.toStdString(), "Ej");
    EXPECT_EQ(model().store().clips().at(1).name.toStdString(), "Ej");

    // Escape leaves the name as it was.
    click(scene_->item("clipTile-1"), Qt::RightButton);
    clickWhenShown("renameItem");
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }));
    QTest::keyClick(scene_->window(), 'N');
    QTest::keyClick(scene_->window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->isVisible(); }));
    EXPECT_EQ(clipAt(1).name.toStdString(), "Ej");

    click(scene_->item("clipTile-1"), Qt::RightButton);
    clickWhenShown("revealItem");
    EXPECT_EQ(rig.desktop->revealed, std::vector<QString>{moviePath(evening)});
    click(scene_->item("clipTile-1"), Qt::RightButton);
    clickWhenShown("deleteItem");
    ASSERT_EQ(model().clips()->count(), 1);
    EXPECT_EQ(clipAt(0).name.toStdString(), "Reggel");
    EXPECT_FALSE(QFileInfo::exists(moviePath(evening)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene_->find("clipTile-1") == nullptr; }));
    EXPECT_NE(scene_->find("clipTile-0"), nullptr);
}

TEST_F(StripsTest, BackgroundTilesAreNamedByKindAndPositionAndVideosShowTheirPoster) {
    const QString stillID = rig.addStill(Qt::blue);
    const QString videoID = rig.addVideoBackground(Qt::blue);
    const QDir dir(rig.backgroundDirectory());
    rig.settings->values["background"] = "blur";
    show();
    draw();

    const QByteArray stillTile = "backgroundTile-" + stillID.toUtf8();
    const QByteArray videoTile = "backgroundTile-" + videoID.toUtf8();
    QQuickItem* still = scene_->item(stillTile.constData());
    QQuickItem* video = scene_->item(videoTile.constData());
    ASSERT_TRUE(still && video);
    EXPECT_EQ(still->property("name").toString().toStdString(), "Háttérkép 1");
    EXPECT_EQ(video->property("name").toString().toStdString(), "Háttérvideó 2");
    EXPECT_EQ(video->findChild<QQuickItem*>("picture")->property("source").toString(),
              dir.filePath(QFileInfo(videoID).completeBaseName() + ".jpeg"));
    EXPECT_TRUE(video->findChild<QQuickItem*>("picture")->property("hasPicture").toBool());
    EXPECT_TRUE(video->findChild<QQuickItem*>("playMark")->isVisible());
    EXPECT_FALSE(still->findChild<QQuickItem*>("playMark")->isVisible());

    // The built-in ones come first; the choice follows the model.
    EXPECT_LT(scene_->item("backgroundTile-none")->x(), scene_->item("backgroundTile-blur")->x());
    EXPECT_LT(scene_->item("backgroundTile-blur")->x(), still->x());
    EXPECT_TRUE(scene_->item("backgroundTile-blur")->property("selected").toBool());
    click(still);
    EXPECT_EQ(get("backgroundID").toString(), stillID);
    EXPECT_TRUE(still->property("selected").toBool());
    EXPECT_FALSE(scene_->item("backgroundTile-blur")->property("selected").toBool());

    // Deleting the first renumbers the second.
    click(still, Qt::RightButton);
    clickWhenShown("deleteItem");
    EXPECT_EQ(model().backgrounds()->backgrounds(), QStringList{dir.filePath(videoID)});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(stillID)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene_->find(stillTile.constData()) == nullptr; }));
    EXPECT_EQ(scene_->item(videoTile.constData())->property("name").toString().toStdString(),
              "Háttérvideó 1");
}

TEST_F(StripsTest, TheAddButtonCancelsAVideoBeingPreparedAndWaitsForTheEndOfARecording) {
    const QString source = movie("long.mov", 300);
    show();
    QQuickItem* add = scene_->item("addBackground");
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(scene_->item("addSpinner")->isVisible());
    EXPECT_EQ(add->property("tip").toString().toStdString(), "Saját kép vagy videó hozzáadása…");
    click(add);
    EXPECT_EQ(rig.desktop->fileRequests.size(), 1u);

    model().backgrounds()->addBackgroundFile(source);
    ASSERT_TRUE(model().backgrounds()->isAddingVideo());
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(scene_->item("addSpinner")->isVisible());
    EXPECT_EQ(add->property("tip").toString().toStdString(), "Videó előkészítése…");
    click(add);
    EXPECT_EQ(rig.desktop->fileRequests.size(), 1u);
    // The import stops and adds nothing.
    ASSERT_TRUE(rig.waitFor([&] { return !model().backgrounds()->isAddingVideo(); }));
    EXPECT_EQ(model().backgrounds()->count(), 0);
    EXPECT_EQ(model().error(), QString());

    startRecording();
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(scene_->item("backgroundDrop")->isEnabled());
}

TEST_F(StripsTest, PicturesAndMoviesDroppedOnTheBackgroundStripAreAdded) {
    const QString notes = rig.directory.filePath("notes.txt");
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("jegyzet");
    text.close();
    const QString beach = movie(QString::fromUtf8("Tengerpart nyár.MOV"), 30);
    const QString picture = rig.directory.filePath("a.png");
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(picture));
    show();
    draw();
    QQuickItem* strip = scene_->item("backgroundStrip");
    const QPoint over = strip->mapToScene(QPointF(strip->width() / 2, 20)).toPoint();
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(scene_->window(), &enter);
        QDropEvent dropped(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(scene_->window(), &dropped);
        rig.settle();
    };
    drop({QUrl::fromLocalFile(notes)});
    EXPECT_FALSE(model().backgrounds()->isAddingVideo());
    EXPECT_EQ(model().backgrounds()->count(), 0);
    drop({QUrl("https://example.com/a.jpg"), QUrl::fromLocalFile(beach)});
    EXPECT_TRUE(model().backgrounds()->isAddingVideo());
    ASSERT_TRUE(rig.waitFor([&] { return !model().backgrounds()->isAddingVideo(); }));
    EXPECT_EQ(model().backgrounds()->count(), 1);
    EXPECT_EQ(model().error(), QString());
    startRecording();
    drop({QUrl::fromLocalFile(picture)});
    EXPECT_EQ(model().backgrounds()->count(), 1);
    EXPECT_EQ(model().error(), QString());
}

}  // namespace

}  // namespace tavorix::testing
