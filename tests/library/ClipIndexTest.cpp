/*
 * Pins down the JSON form of the clip index by encoding clips to bytes and decoding bytes to
 * clips. Most checks build on one clip with required fields only and a second that adds the
 * optional ones, so that a difference can be put down to a single field. Decoding is all or
 * nothing: one bad record makes the whole index fail. Encoding likewise gives nothing when a clip
 * holds a number that JSON cannot write.
 */
#include "library/ClipIndex.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <limits>

#include "library/ClipPrinting.h"
#include "library/QtPrinting.h"

namespace tavorix {
namespace {

// Leaves the optional fields unset. The 250 ms and the 12.5 s are exact in binary, so comparing
// for equality after a round trip is fair.
Clip minimalClip() {
    Clip clip;
    clip.id = QUuid::fromString(QStringLiteral("6f1c2a4e-9b3d-4c5e-8a7f-0123456789ab"));
    clip.name = QStringLiteral("Felvétel – márc. 3. 14:05");
    clip.created = QDateTime(QDate(2024, 3, 3), QTime(13, 5, 7, 250), Qt::UTC);
    clip.duration = 12.5;
    return clip;
}

// Adds the five optional fields to the four required ones, each with a value that differs from an
// empty or neutral one, so that a field lost in encoding is noticed.
Clip fullClip() {
    Clip clip = minimalClip();
    clip.hasBackground = true;
    clip.zoom = 1.25;
    clip.backgroundImage = QStringLiteral("1700000000000.jpg");
    clip.backgroundBlur = 0.4;
    clip.backgroundFraming = Framing(2, -0.5, 0.25);
    return clip;
}

// Expects an array of exactly one record. The check is an EXPECT because a fatal assertion cannot
// be used in a function that returns a value.
QJsonObject onlyObject(const QByteArray& bytes) {
    const QJsonArray array = QJsonDocument::fromJson(bytes).array();
    EXPECT_EQ(array.size(), 1);
    return array.first().toObject();
}

TEST(ClipIndexTest, RoundTripKeepsEveryFieldAndLeavesEmptyOnesOut) {
    const std::vector<Clip> clips = {fullClip(), minimalClip()};
    const auto bytes = ClipIndex::encode(clips);
    ASSERT_TRUE(bytes);
    const auto decoded = ClipIndex::decode(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, clips);

    const QJsonArray array = QJsonDocument::fromJson(*bytes).array();
    ASSERT_EQ(array.size(), 2);
    // Four required and five optional members.
    EXPECT_EQ(array[0].toObject().size(), 9);
    const QJsonObject minimal = array[1].toObject();
    // QJsonObject gives its keys in sorted order, so this compares the set of members, not the
    // order in which they were written.
    EXPECT_EQ(minimal.keys(), (QStringList{"created", "duration", "id", "name"}));
    // An absent field is left out altogether instead of being written as null, and the text is
    // compact, on a single line.
    EXPECT_FALSE(bytes->contains("null"));
    EXPECT_FALSE(bytes->contains('\n'));
}

TEST(ClipIndexTest, WritesTheIdUpperCaseAndTheDateFrom2001) {
    Clip clip = minimalClip();
    // Dates are stored as seconds since the start of 2001 in UTC. One day and 1.5 s later gives
    // 86400 + 1.5 = 86401.5.
    clip.created = QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), Qt::UTC);
    const QJsonObject object = onlyObject(*ClipIndex::encode({clip}));
    // The clip was built from a lower-case id, so the upper case comes from the encoder.
    EXPECT_EQ(object.value("id").toString(), "6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB");
    EXPECT_EQ(object.value("created").toDouble(), 86401.5);
    EXPECT_EQ(clip.idText(), "6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB");
}

TEST(ClipIndexTest, ReadsDatesBeforeTheReferenceAndLowerCaseIds) {
    const auto decoded = ClipIndex::decode(
        R"([{"id":"6f1c2a4e-9b3d-4c5e-8a7f-0123456789ab","name":"a","created":-86400,"duration":5}])");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 1u);
    EXPECT_EQ((*decoded)[0].id, minimalClip().id);
    // A negative number counts back from the reference: -86400 is one day before 1 January 2001.
    EXPECT_EQ((*decoded)[0].created, QDateTime(QDate(2000, 12, 31), QTime(0, 0), Qt::UTC));
}

// Null is accepted for the optional members and reads the same as leaving them out; for a required
// one such as the duration it is an error. The stored date matches the minimal clip: 8462 days are
// 731116800 s, and 13:05:07.25 adds 47107.25.
TEST(ClipIndexTest, NullOptionalMembersReadAsAbsent) {
    const auto decoded = ClipIndex::decode(
        R"([{"id":"6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB","name":"Felvétel – márc. 3. 14:05",
             "created":731163907.25,"duration":12.5,"hasBackground":null,"zoom":null,
             "backgroundImage":null,"backgroundBlur":null,"backgroundFraming":null}])");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 1u);
    EXPECT_EQ((*decoded)[0], minimalClip());
}

// An empty array is a valid index, unlike empty text, which fails to decode.
TEST(ClipIndexTest, AnEmptyArrayIsAnEmptyLibrary) {
    const auto decoded = ClipIndex::decode("[]");
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->empty());
}

TEST(ClipIndexTest, UndecodableIndexesFail) {
    // The four required members without their braces, so that a row can add one wrong member or
    // break the brackets around them.
    const char* valid =
        R"("id":"6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB","name":"n","created":1,"duration":5)";
    // Covers wrong outer shapes, required members that are missing or of the wrong type, ids that
    // are not a plain UUID, a date no calendar reaches, and optional members of the wrong type.
    // The last two rows hold a good record and must fail all the same, for the stray element after
    // it and for the missing closing bracket.
    const std::vector<std::string> invalid = {
        "",
        "{}",
        "[1]",
        "[null]",
        R"([{"id":"6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB","name":"n","created":1}])",
        R"([{"name":"n","created":1,"duration":5}])",
        R"([{"id":"6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB","created":1,"duration":5}])",
        R"([{"id":"6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB","name":"n","duration":5}])",
        R"([{"id":"6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB","name":"n","created":1,"duration":"5"}])",
        R"([{"id":"6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB","name":"n","created":1,"duration":null}])",
        R"([{"id":"not-a-uuid","name":"n","created":1,"duration":5}])",
        R"([{"id":"{6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB}","name":"n","created":1,"duration":5}])",
        R"([{"id":"6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB","name":7,"created":1,"duration":5}])",
        R"([{"id":"6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB","name":"n","created":"1","duration":5}])",
        R"([{"id":"6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB","name":"n","created":1e300,"duration":5}])",
        std::string("[{") + valid + R"(,"hasBackground":1}])",
        std::string("[{") + valid + R"(,"zoom":"1"}])",
        std::string("[{") + valid + R"(,"backgroundImage":3}])",
        std::string("[{") + valid + R"(,"backgroundBlur":false}])",
        std::string("[{") + valid + R"(,"backgroundFraming":{"zoom":2,"x":0}}])",
        std::string("[{") + valid + R"(,"backgroundFraming":[2,0,0]}])",
        std::string("[{") + valid + "}, 5]",
        std::string("[{") + valid + "}",
    };
    for (const std::string& text : invalid) {
        EXPECT_FALSE(ClipIndex::decode(QByteArray::fromStdString(text))) << text;
    }
    // The counterpart to the rows above: the shared members decode when nothing is added, so those
    // rows fail for what they add.
    EXPECT_TRUE(ClipIndex::decode(QByteArray("[{") + valid + "}]"));
}

// JSON has no way to write NaN or infinity, so encoding must fail instead of producing an index
// that cannot be read back.
TEST(ClipIndexTest, AClipThatJsonCannotHoldIsNotEncoded) {
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Clip duration = minimalClip();
        duration.duration = bad;
        Clip zoom = minimalClip();
        zoom.zoom = bad;
        Clip blur = minimalClip();
        blur.backgroundBlur = bad;
        // The good clip in front does not help: a partial list would lose the other clip without a
        // word.
        EXPECT_FALSE(ClipIndex::encode({minimalClip(), duration}));
        EXPECT_FALSE(ClipIndex::encode({zoom}));
        EXPECT_FALSE(ClipIndex::encode({blur}));
    }
}

}  // namespace
}  // namespace tavorix
