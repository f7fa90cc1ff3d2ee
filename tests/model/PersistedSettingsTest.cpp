/*
 * Checks how stored settings are turned into usable values: defaults for absent keys, clamping for
 * numbers out of range, and an empty result for framings or clip ids that cannot be decoded. Each
 * test puts raw values into an in-memory store and reads them through PersistedSettings::read(),
 * so no settings file is involved. Framings are also encoded and decoded directly.
 */
#include "model/PersistedSettings.h"

#include <gtest/gtest.h>

#include "fakes/MemorySettings.h"

namespace tavorix::testing {
namespace {

using fakes::MemorySettings;
using Key = PersistedSettings::Key;

// Reads settings from a store holding just these values; a key left out behaves as on a first
// start.
PersistedSettings readWith(std::map<QString, QVariant> values) {
    auto state = std::make_shared<MemorySettings::State>();
    state->values = std::move(values);
    return PersistedSettings::read(MemorySettings(state));
}

TEST(PersistedSettingsTest, FirstStartReadsEveryDefault) {
    const PersistedSettings s = readWith({});
    EXPECT_EQ(s.seconds, 30);
    EXPECT_TRUE(s.playOnLaunch);
    EXPECT_TRUE(s.smoothLoop);
    EXPECT_TRUE(s.cameraStandby);
    EXPECT_EQ(s.zoom, 1);
    EXPECT_EQ(s.blurStrength, 0.45);
    EXPECT_EQ(s.imageBlur, 0);
    EXPECT_TRUE(s.mirrorPreview);
    EXPECT_TRUE(s.pipeWireCamera);
    EXPECT_EQ(s.background, "none");
    EXPECT_TRUE(s.cameraID.isEmpty());
    EXPECT_TRUE(s.framings.empty());
    EXPECT_FALSE(s.selectedClip);
}

// One stored value under one key, and the number it must read as.
struct ClampCase {
    const char* key;
    QVariant stored;
    double expected;
};

class StoredNumberTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(StoredNumberTest, ReadsClampedIntoItsRange) {
    const ClampCase c = GetParam();
    const PersistedSettings s = readWith({{c.key, c.stored}});
    // Lets one table cover four fields: the case's key picks the field to compare. A case with
    // another key makes at() throw until that key is added here.
    const std::map<std::string, double> read{{Key::seconds, s.seconds},
                                             {Key::zoom, s.zoom},
                                             {Key::blurStrength, s.blurStrength},
                                             {Key::imageBlur, s.imageBlur}};
    EXPECT_EQ(read.at(c.key), c.expected);
}

// Out of range values go to the nearer limit: 2 seconds reads as 5, and 600 as 180. Text that is
// no number, such as "sok", gives the default of 30 instead of a limit.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredNumberTest,
    ::testing::Values(ClampCase{Key::seconds, 2.0, 5}, ClampCase{Key::seconds, 600.0, 180},
                      ClampCase{Key::seconds, 42.5, 42.5},
                      // QSettings hands back what it read from its file as text.
                      ClampCase{Key::seconds, QString("90"), 90},
                      ClampCase{Key::seconds, QString("sok"), 30}, ClampCase{Key::zoom, 3.0, 2},
                      ClampCase{Key::zoom, 0.5, 1}, ClampCase{Key::blurStrength, 0.0, 0.1},
                      ClampCase{Key::blurStrength, 5.0, 1}, ClampCase{Key::imageBlur, -1.0, 0},
                      ClampCase{Key::imageBlur, 7.0, 1}, ClampCase{Key::imageBlur, 0.3, 0.3}),
    [](const auto& info) {
        // Test names must be unique, and several cases share a key, so the index is added.
        return std::string(info.param.key) + "Case" + std::to_string(info.index);
    });

TEST(PersistedSettingsTest, StoredFramingsAreClampedAndUndecodableOnesReadAsNone) {
    // Each part is clamped alone: zoom 7 becomes 3, x stays 0.5 and y -2 becomes -1.
    const PersistedSettings wide =
        readWith({{Key::framings, QByteArray(R"({"1.jpg":{"zoom":7,"x":0.5,"y":-2}})")}});
    ASSERT_EQ(wide.framings.size(), 1u);
    EXPECT_EQ(wide.framings.at("1.jpg"), Framing(3, 0.5, -1));
    // Broken in three ways: not JSON, an array where an object is expected, and a zoom that is
    // text.
    for (const QByteArray& broken :
         {QByteArray("nem json"), QByteArray("[1,2]"), QByteArray(R"({"1.jpg":{"zoom":"x"}})")}) {
        EXPECT_TRUE(readWith({{Key::framings, broken}}).framings.empty()) << broken.constData();
    }
}

TEST(PersistedSettingsTest, FramingsRoundTripThroughTheirJson) {
    // All values lie within the limits, some right on them, so clamping cannot change them on the
    // way back.
    const std::map<QString, Framing> framings{{"1.jpg", Framing(1.5, 0.25, -0.5)},
                                              {"2.mov", Framing(2, -1, 1)}};
    EXPECT_EQ(PersistedSettings::decodeFramings(PersistedSettings::encodeFramings(framings)),
              framings);
}

TEST(PersistedSettingsTest, SelectedClipIsParsedAsAUuid) {
    const QUuid id = QUuid::createUuid();
    // Upper case and without braces, so a plain text comparison with the usual form would not
    // match.
    EXPECT_EQ(
        readWith({{Key::selectedClip, id.toString(QUuid::WithoutBraces).toUpper()}}).selectedClip,
        id);
    EXPECT_FALSE(readWith({{Key::selectedClip, QString("nem-azonosító")}}).selectedClip);
}

}  // namespace
}  // namespace tavorix::testing
