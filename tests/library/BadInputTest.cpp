// Every kind of bad input the libraries and the players meet, made by the test itself: each gives
// its stated result, nothing crashes or hangs, and the libraries on disk stay byte for byte as
// they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "fakes/NumberedMovie.h"
#include "fakes/TestPictures.h"
#include "library/BackgroundStore.h"
#include "library/ClipStore.h"
#include "library/QtPrinting.h"
#include "playback/LoopPlayer.h"
#include "support/LogLines.h"

namespace tavorix {
namespace {

using testing::LogLines;

// The whole text is compared, so a library or player that rejects a file with other words fails
// the test just as one that accepts it would.
const QString corrupt = "A fájl nem nyitható meg, mert sérült vagy nem megfelelő formátumú.";

// Takes a snapshot of the plain files directly in the folder, as name to bytes, so that two calls
// can be compared for equality. Hidden names count, so a leftover whose name starts with a dot
// shows up as a difference. Subfolders are not entered, pipes are not listed, and a file that
// cannot be opened has no entry.
std::map<QString, QByteArray> contentsOf(const QString& directory) {
    std::map<QString, QByteArray> contents;
    const QDir dir(directory);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            contents[name] = file.readAll();
    }
    return contents;
}

// Opening for writing truncates, so earlier content at the path is replaced. An empty array gives
// a file of length zero and still returns true, since 0 bytes were asked for and written.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool numbered(const QString& path, int frames) {
    return fakes::NumberedMovie::regular(frames).write(path);
}

// Zeroes the payload of the movie's media data, so that no frame decodes while the track and
// its index stay whole.
bool zeroMediaData(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The type name sits after the box's four size bytes, so the box itself begins at `at - 4`.
    const qsizetype at = bytes.indexOf("mdat");
    // Covers both a missing box, where indexOf gives -1, and a match too close to the start to
    // have a size before it.
    if (at < 4)
        return false;
    // The size is a big-endian 32-bit number. Each byte goes through uint8_t first, because a
    // plain char of 0x80 or more may be negative and would spoil the bits above it.
    const auto size = qsizetype(uint8_t(bytes[at - 4])) << 24 |
                      qsizetype(uint8_t(bytes[at - 3])) << 16 |
                      qsizetype(uint8_t(bytes[at - 2])) << 8 | qsizetype(uint8_t(bytes[at - 1]));
    // The size counts the eight header bytes too. With the type at 40 and a size of 100, the box
    // spans 36 to 135 and the bytes 44 to 135 are zeroed. The second bound stops at the end of the
    // file when the stated size runs past it.
    for (qsizetype i = at + 4; i < at - 4 + size && i < bytes.size(); ++i)
        bytes[i] = 0;
    // readAll left the position at the end, so without the seek the bytes would be appended. The
    // length is unchanged, so nothing old remains behind the rewritten data.
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// The checksum PNG chunks carry (CRC-32 of the chunk type and data).
uint32_t pngChecksum(const QByteArray& bytes) {
    // The register starts with all bits set and is inverted at the end, as CRC-32 in PNG requires;
    // leaving out either step gives a sum that decoders reject.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uint8_t(byte);
        // Works from the lowest bit up. `0u - (crc & 1u)` is all ones when the bit about to be
        // shifted out is set and zero otherwise, so the polynomial is applied in just the first
        // case without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims 100 000 × 100 000 pixels and holds a single pixel's data.
QByteArray hugePngHeader() {
    // Starting from a real PNG written by Qt keeps the signature and the other chunks valid, so
    // that the claimed size is what is wrong with the result.
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "PNG");
    // IHDR's width and height follow its type; its checksum follows its 13 bytes of data.
    const qsizetype type = png.indexOf("IHDR");
    // PNG stores its numbers big-endian: 0x000186A0 is 65536 + 134 × 256 + 160 = 100000. The casts
    // are needed because 0x86 and 0xA0 do not fit a signed char in a braced list.
    const char side[4] = {0x00, 0x01, char(0x86), char(0xA0)};  // 100 000
    // Width is at 4 to 7 and height at 8 to 11 after the start of the type. Both replacements keep
    // the length, so the offsets used further down still hold.
    png.replace(type + 4, 4, QByteArray(side, 4));
    png.replace(type + 8, 4, QByteArray(side, 4));
    // The sum covers the type and the data but not the chunk's length field: 4 + 13 = 17 bytes,
    // which is also why the stored sum begins at `type + 17`. It has to be computed after both
    // sides are changed, or a decoder could reject the chunk for its checksum before looking at
    // its size.
    const uint32_t crc = pngChecksum(png.mid(type, 4 + 13));
    const char sum[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    png.replace(type + 17, 4, QByteArray(sum, 4));
    return png;
}

// What one consumer makes of a file. `corrupt` means it fails with the message above and `works`
// means it gives a result. `noPicture` is used for the player alone: it opens without an error but
// has no image to show.
enum class Outcome { corrupt, works, noPicture };

// One row of the table: how to make the file, and what each consumer must do with it.
struct BadFile {
    QString name;
    // Writes the file at the given path and returns whether that worked. The path must be free,
    // since some rows end in QFile::copy, which does not overwrite.
    std::function<bool(const QString& path)> make;
    // The rows fill these by position, in this order: added as a still background, added as a
    // video background, opened by the loop player, used as the source of a thumbnail.
    Outcome still, video, player, thumbnail;
    // Whether the clip library takes the file in as a clip when it finds it under a clip's name
    // without a record in the index.
    bool adopted;
};

// Building the table writes nothing; each file is made when its row's `make` is called. `scratch`
// must exist by then, because the cut rows keep their shared source movie there.
std::vector<BadFile> badFiles(const QString& scratch) {
    using O = Outcome;
    std::vector<BadFile> files;
    const QString whole = QDir(scratch).filePath("whole.mov");
    // Ten cuts, at 0.05, 0.15 and so on up to 0.95 of the movie's length, so that the break falls
    // in different parts of the file.
    for (int cut = 0; cut < 10; ++cut) {
        const double fraction = 0.05 + 0.1 * cut;
        files.push_back({QStringLiteral("cut at %1").arg(fraction),
                         [whole, fraction](const QString& path) {
                             // The whole movie is made once, by the first row that needs it, and
                             // later cuts copy it. Truncating the copy leaves the source intact
                             // for them.
                             return (QFileInfo::exists(whole) || numbered(whole, 60)) &&
                                    QFile::copy(whole, path) && fakes::truncateFile(path, fraction);
                         },
                         O::corrupt, O::corrupt, O::corrupt, O::corrupt, false});
    }
    files.push_back({"zero length", [](const QString& path) { return writeBytes(path, {}); },
                     O::corrupt, O::corrupt, O::corrupt, O::corrupt, false});
    // The content decides, not the suffix: as a picture the file can be a still or the source of a
    // thumbnail, while whatever needs a movie turns it down, adoption included.
    files.push_back({"a JPEG named .mov",
                     [](const QString& path) {
                         QImage picture(64, 48, QImage::Format_RGB32);
                         picture.fill(Qt::darkCyan);
                         return picture.save(path, "JPEG");
                     },
                     O::works, O::corrupt, O::corrupt, O::works, false});
    files.push_back({"audio only", fakes::writeAudioOnlyMovie, O::corrupt, O::corrupt, O::corrupt,
                     O::corrupt, false});
    // A movie can be too short for a background and still be a clip: 12 frames play, give a
    // thumbnail and are adopted.
    files.push_back({"0.4 s", [](const QString& path) { return numbered(path, 12); }, O::corrupt,
                     O::corrupt, O::works, O::works, true});
    // A single frame is enough for a thumbnail but not for the player, and such a movie is not
    // adopted either.
    files.push_back({"one frame", [](const QString& path) { return numbered(path, 1); }, O::corrupt,
                     O::corrupt, O::corrupt, O::works, false});
    // The track and index are whole, so the player opens the file; that no frame decodes shows
    // when images are asked for. The thumbnail needs a decoded frame at once and so fails
    // outright.
    files.push_back({"every frame damaged",
                     [](const QString& path) { return numbered(path, 30) && zeroMediaData(path); },
                     O::corrupt, O::corrupt, O::noPicture, O::corrupt, false});
    files.push_back({"a header claiming 100 000 × 100 000",
                     [](const QString& path) { return writeBytes(path, hugePngHeader()); },
                     O::corrupt, O::corrupt, O::corrupt, O::corrupt, false});
    files.push_back(
        {"a PNG that is text",
         [](const QString& path) { return writeBytes(path, "Ez nem kép, csak szöveg.\n"); },
         O::corrupt, O::corrupt, O::corrupt, O::corrupt, false});
    return files;
}

// Sets up a clip library with one good clip and its thumbnail, and a background library with one
// good picture, so that there is something to lose when a bad file is handled wrongly.
class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        // Has to be set before the trash is looked up and the stores are opened, so that whatever
        // is trashed lands in the temporary folder instead of the user's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_.filePath("data")));
        scratch_ = root_.filePath("scratch");
        ASSERT_TRUE(QDir().mkpath(scratch_));
        clipsDir_ = root_.filePath("Clips");
        auto clips = ClipStore::open(clipsDir_);
        ASSERT_TRUE(clips);
        ASSERT_TRUE(numbered(QDir(scratch_).filePath("kept.mov"), 45));
        auto kept = clips.value()->add(QDir(scratch_).filePath("kept.mov"),
                                       {.name = "megtartott", .duration = 1.5});
        ASSERT_TRUE(kept);
        // Waiting for the result means the thumbnail is on disk before the first snapshot.
        // Otherwise it could appear between two snapshots and look like a change made by a bad
        // file.
        ASSERT_TRUE(clips.value()->makeThumbnail(*kept).result());
        // Handed to the background store as its working folder. The test checks after each file
        // that nothing is left in it.
        work_ = root_.filePath("work");
        auto backgrounds =
            BackgroundStore::open(root_.filePath("Backgrounds"), Trash::user(), work_);
        ASSERT_TRUE(backgrounds);
        backgrounds_ = std::move(backgrounds).value();
        const QString photo = QDir(scratch_).filePath("photo.jpg");
        ASSERT_TRUE(fakes::writeJpeg(fakes::bandedPicture(400, 300, {}), photo));
        ASSERT_TRUE(backgrounds_->add(photo));
    }

    // Declared first and so destroyed last: the background store is gone before its folders are
    // deleted.
    QTemporaryDir root_;
    QString scratch_;
    QString clipsDir_;
    QString work_;
    std::unique_ptr<BackgroundStore> backgrounds_;
};

// `error` is empty when the call succeeded. Any expectation other than `corrupt` means no error at
// all, so a different error message fails in both branches. `where` and `name` only label the
// failure.
void expectOutcome(Outcome expected, const std::optional<QString>& error, const char* where,
                   const QString& name) {
    if (expected == Outcome::corrupt) {
        EXPECT_EQ(error, std::optional<QString>(corrupt)) << where << ": " << name.toStdString();
    } else {
        EXPECT_EQ(error, std::nullopt) << where << ": " << name.toStdString();
    }
}

TEST_F(BadInputTest, EachBadFileGivesItsStatedResultAndTheLibrariesStayAsTheyWere) {
    LogLines log;
    for (const BadFile& bad : badFiles(scratch_)) {
        SCOPED_TRACE(bad.name.toStdString());
        const QString input = QDir(scratch_).filePath("input.mov");
        // Clears the previous row's file, because a row that copies would fail on an existing
        // target. In the first round there is nothing to remove, so the result is not checked.
        QFile::remove(input);
        ASSERT_TRUE(bad.make(input));
        // Taken anew for each file, so that a difference is blamed on the row that caused it.
        const auto clipsBefore = contentsOf(clipsDir_);
        const auto backgroundsBefore = contentsOf(backgrounds_->directory());

        const auto still = backgrounds_->add(input);
        expectOutcome(bad.still, still ? std::nullopt : std::optional(still.error().description),
                      "still", bad.name);
        // A picture that was rightly accepted is taken out again, so that the comparison further
        // down can demand an unchanged folder for accepted and rejected files alike.
        if (still) {
            ASSERT_TRUE(QFile::remove(*still));
        }
        const auto video = backgrounds_->addVideo(input).result();
        expectOutcome(bad.video, video ? std::nullopt : std::optional(video.error().description),
                      "video", bad.name);
        // A stored video has a still picture beside it, and both must go for the folder to match
        // its snapshot.
        if (video) {
            ASSERT_TRUE(QFile::remove(*video));
            ASSERT_TRUE(QFile::remove(BackgroundStore::still(*video)));
        }

        // The clock stands at zero, and the last argument runs any work it is given inside the
        // call rather than on another thread, which keeps the outcome independent of timing.
        auto player = LoopPlayer::open(
            input, 0.5, [] { return 0.0; }, [](std::function<void()> work) { work(); });
        // Opening knows two results only, so `noPicture` counts as a success here and is told
        // apart by the images asked for next.
        expectOutcome(bad.player == Outcome::corrupt ? Outcome::corrupt : Outcome::works,
                      player ? std::nullopt : std::optional(player.error().description), "player",
                      bad.name);
        if (player) {
            bool shown = false;
            // Asks for the moments 1/30 s to 45/30 = 1.5 s. `image` stands before the `||`, so it
            // is called in each round even after a picture was found; with the order swapped, the
            // remaining moments would be skipped.
            for (int k = 1; k <= 45; ++k)
                shown = player.value()->image(k / 30.0).has_value() || shown;
            // One image is enough for `works`; for `noPicture` there must be none in all 45 tries.
            EXPECT_EQ(shown, bad.player == Outcome::works);
        }

        const QString thumbnail = QDir(scratch_).filePath("thumbnail.jpg");
        const auto written = ClipStore::writeThumbnail(input, 1.0, thumbnail);
        expectOutcome(bad.thumbnail,
                      written ? std::nullopt : std::optional(written.error().description),
                      "thumbnail", bad.name);
        // A failed call must not leave a partial or empty picture at the target.
        EXPECT_EQ(QFileInfo::exists(thumbnail), bad.thumbnail == Outcome::works);
        // Without this, a thumbnail from an earlier row would pass for one written by a later row.
        QFile::remove(thumbnail);

        EXPECT_EQ(contentsOf(clipsDir_), clipsBefore);
        EXPECT_EQ(contentsOf(backgrounds_->directory()), backgroundsBefore);

        // Left in the clip library under a clip's name, as an interrupted save would leave it.
        const QString orphan = QDir(clipsDir_).filePath(
            QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".mov");
        // The name is an upper-case id, the form the library adopts. In any other form the file
        // would be ignored for its name and its content would not be tested.
        ASSERT_TRUE(QFile::copy(input, orphan));
        const auto withOrphan = contentsOf(clipsDir_);
        auto reopened = ClipStore::open(clipsDir_);
        ASSERT_TRUE(reopened);
        // The clip kept from the setup is always one of them.
        EXPECT_EQ(reopened.value()->clips().size(), bad.adopted ? 2u : 1u);
        // Opening must neither rewrite the index nor delete the unreadable movie: the snapshot
        // taken with the orphan in place has to match byte for byte.
        if (!bad.adopted) {
            EXPECT_EQ(contentsOf(clipsDir_), withOrphan);
        }
        if (bad.adopted) {
            // The orphan was written after the kept clip, so it is the newest and heads the list.
            EXPECT_EQ(reopened.value()->clips()[0].idText() + ".mov", QFileInfo(orphan).fileName());
            // Removing it through the store also takes its record out of the index, which brings
            // the folder back to the bytes it had before this row.
            ASSERT_TRUE(reopened.value()->trash(reopened.value()->clips()[0]));
            EXPECT_EQ(contentsOf(clipsDir_), clipsBefore);
        } else {
            ASSERT_TRUE(QFile::remove(orphan));
        }
        EXPECT_EQ(QDir(work_).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

// One content for index.json and whether the library must accept it.
struct BadIndex {
    const char* name;
    QByteArray bytes;
    bool readsAsIs;  // not damaged after all
};

// The kept copies of damaged indexes in `library`, by name.
std::map<QString, QByteArray> damagedCopies(const QString& library) {
    std::map<QString, QByteArray> copies;
    for (const auto& [name, bytes] : contentsOf(library)) {
        // Only plain files get here, as contentsOf lists nothing else; a folder that was set aside
        // would not be found.
        if (name.startsWith("index.json.damaged-"))
            copies[name] = bytes;
    }
    return copies;
}

TEST_F(BadInputTest, ADamagedIndexIsKeptBesideTheLibraryAndTheListIsRebuiltFromTheMovies) {
    const QString id = "6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB";
    // Puts raw JSON text where the duration goes, so a row can pass a string, or a number such as
    // 1e999 that no double can hold.
    const auto withDuration = [&](const QByteArray& duration) {
        return R"([{"id":")" + id.toUtf8() + R"(","name":"a","created":1,"duration":)" + duration +
               "}]";
    };
    const QByteArray record =
        R"({"id":")" + id.toUtf8() + R"(","name":"a","created":1,"duration":6})";
    // The rows run in this order against the same library, each on top of what the one before it
    // left.
    const BadIndex indexes[] = {
        {"truncated", "[" + record.left(record.size() / 2), false},
        {"empty", "", false},
        {"an empty object", "{}", false},
        {"not an array", record, false},
        {"a number for the id", R"([{"id":5,"name":"a","created":1,"duration":6}])", false},
        {"a string for the duration", withDuration(R"("seven")"), false},
        {"an array for the name",
         R"([{"id":")" + id.toUtf8() + R"(","name":["a"],"created":1,"duration":6}])", false},
        {"a duration too large for a double", withDuration("1e999"), false},
        {"a duration of 1e300 seconds", withDuration("1e300"), false},
        {"a duration over a day", withDuration("86401"), false},
        {"a negative duration", withDuration("-6"), false},
        {"ten megabytes of nesting", QByteArray(5 << 20, '[') + QByteArray(5 << 20, ']'), false},
        // Clips with the same id are all kept, as renaming and trashing expect.
        {"duplicate ids", "[" + record + "," + record + "]", true},
    };
    const QString library = root_.filePath("Damaged");
    ASSERT_TRUE(QDir().mkpath(library));
    const QString movie = QDir(library).filePath(id + ".mov");
    ASSERT_TRUE(numbered(movie, 30));
    const QByteArray movieBytes = contentsOf(library).at(id + ".mov");
    // Grows by one entry with each damaged row and is compared whole, so losing or altering an
    // earlier copy fails in the round where it happens.
    std::map<QString, QByteArray> kept;
    for (const BadIndex& index : indexes) {
        SCOPED_TRACE(index.name);
        // Replaces the good index that the previous round rebuilt.
        ASSERT_TRUE(writeBytes(QDir(library).filePath("index.json"), index.bytes));
        auto store = ClipStore::open(library);
        ASSERT_TRUE(store) << store.error().description.toStdString();
        const auto& clips = store.value()->clips();
        // Two records share one movie and both stay. Nothing is set aside, so the copies are those
        // of the earlier rounds.
        if (index.readsAsIs) {
            EXPECT_EQ(clips.size(), 2u);
            EXPECT_FALSE(store.value()->damagedIndex());
            EXPECT_EQ(damagedCopies(library), kept);
            continue;
        }
        // The movie is adopted again with the length it really has.
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0].idText(), id);
        // The records say 6 s where they give a readable length; 30 frames last 1.0 s, so this
        // value can only have come from the movie.
        EXPECT_NEAR(clips[0].duration, 1.0, 0.05);
        EXPECT_EQ(contentsOf(library).at(id + ".mov"), movieBytes);
        // The damaged bytes are kept under a new name; no earlier copy is overwritten.
        ASSERT_TRUE(store.value()->damagedIndex());
        // The new copy must have a name not seen before. Adding it to `kept` and comparing the
        // whole map then shows that it holds exactly the damaged bytes and that the older copies
        // still hold theirs.
        const QString copy = QFileInfo(*store.value()->damagedIndex()).fileName();
        EXPECT_FALSE(kept.count(copy)) << copy.toStdString();
        kept[copy] = index.bytes;
        EXPECT_EQ(damagedCopies(library), kept);
        // The rebuilt index reads back as the same list.
        auto again = ClipStore::open(library);
        ASSERT_TRUE(again);
        EXPECT_EQ(again.value()->clips(), clips);
        // A second opening finds nothing wrong, so one damaged index does not produce another copy
        // at each start.
        EXPECT_FALSE(again.value()->damagedIndex());
    }
}

// Something that is no plain file stands at the index's name. The library must open without
// reading it, move it out of the way, and write a proper index from the movie it finds.
TEST_F(BadInputTest, AnIndexThatIsAPipeOrAFolderIsNeverReadAndIsSetAside) {
    const QString id = "6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB";
    const QString library = root_.filePath("Damaged");
    ASSERT_TRUE(QDir().mkpath(library));
    ASSERT_TRUE(numbered(QDir(library).filePath(id + ".mov"), 30));
    const QString index = QDir(library).filePath("index.json");
    // Each maker needs the name index.json to be free. The second makes a folder with another
    // inside, so the library cannot get rid of it as an empty folder.
    const std::function<bool()> makers[] = {
        [&] { return ::mkfifo(QFile::encodeName(index).constData(), 0600) == 0; },
        [&] { return QDir().mkpath(QDir(index).filePath("inside")); },
    };
    for (const auto& make : makers) {
        ASSERT_TRUE(make());
        // A pipe with no writer would block a reader for ever.
        auto store = ClipStore::open(library);
        ASSERT_TRUE(store) << store.error().description.toStdString();
        ASSERT_EQ(store.value()->clips().size(), 1u);
        ASSERT_TRUE(store.value()->damagedIndex());
        EXPECT_TRUE(QFileInfo(*store.value()->damagedIndex()).exists());
        // The name now belongs to a plain file, so the pipe or folder was moved and a new index
        // saved in its place.
        EXPECT_TRUE(QFileInfo(index).isFile());
        // Frees the name for the next maker; the copy set aside stays.
        ASSERT_TRUE(QFile::remove(index));
    }
}

// The index lists the clip and something does exist at its movie's path, but a pipe does not count
// as a movie, so the record is dropped. Trying to read the pipe would hang the test.
TEST_F(BadInputTest, AMovieNameThatIsAPipeIsNoClip) {
    const QString id = "6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB";
    const QString library = root_.filePath("Piped");
    ASSERT_TRUE(QDir().mkpath(library));
    ASSERT_TRUE(
        writeBytes(QDir(library).filePath("index.json"),
                   R"([{"id":")" + id.toUtf8() + R"(","name":"a","created":1,"duration":6}])"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(library).filePath(id + ".mov")).constData(), 0600),
              0);
    auto store = ClipStore::open(library);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store.value()->clips().empty());
}

}  // namespace
}  // namespace tavorix
