#include "DesktopTest.h"
#include "ScreenColours.h"
#include "support/TestFiles.h"

namespace tavorix::testing {

namespace {

using KeyboardTest = DesktopTest;

// A recording made with the keyboard alone: Tab to "Felvétel" (its focus ring shows), Space,
// then Tab to "Mentés" once it can save, Space; the clip is stored and its tile appears.
// The rings on the record button, the gear and a clip tile are saved as screenshots.
TEST_F(KeyboardTest, ARecordingIsStartedAndSavedFromTheKeyboard) {
    startDesktop();
    const QRect record = recordButton();
    ASSERT_FALSE(record.isEmpty());
    ASSERT_TRUE(tabUntilRingAround(record)) << "no focus ring reached the record button";
    window("desktop-focus-record");

    // The gear beside it, then the first clip tile.
    const QRect gear = gearBeside(record);
    ASSERT_TRUE(tabUntilRingAround(gear, 1))
        << "Tab after the record button did not reach the gear";
    window("desktop-focus-settings");
    const QRect tile(int(37 * scale()), int(223 * scale()), int(80 * scale()), int(45 * scale()));
    ASSERT_TRUE(tabUntilRingAround(tile, 3)) << "Tab after the gear did not reach the clip strip";
    window("desktop-focus-tile");

    // Back to the record button and press it with Space.
    for (int i = 0; i < 6 && ScreenColours::ringAround(window(), record) < 0.8; ++i) {
        session->key("shift+Tab");
        waitUntil([&] { return ScreenColours::ringAround(window(), record) > 0.8; }, 1000);
    }
    ASSERT_GT(ScreenColours::ringAround(window(), record), 0.8);
    const int clips = session->clipCount();
    session->key("space");
    ASSERT_TRUE(waitUntil([&] { return recordButton().isEmpty(); }))
        << "Space on the record button did not start a recording";

    // The countdown, then five seconds of recording until "Mentés" can save.
    ASSERT_TRUE(waitUntil([&] { return saveEnabled(); }, 40000));
    const QRect save =
        ScreenColours::boundsOf(window(), recordingControls(), ScreenColours::mint, 8);
    ASSERT_TRUE(tabUntilRingAround(save)) << "no focus ring reached the save button";
    session->key("space");
    ASSERT_TRUE(waitUntil([&] { return session->clipCount() == clips + 1; }, 40000))
        << "the recording was not stored";
    // The third tile fills the strip where there was only the window's background.
    const QRect third(int(210 * scale()), int(226 * scale()), int(50 * scale()), int(38 * scale()));
    EXPECT_TRUE(waitUntil([&] {
        const QImage picture = window();
        return ScreenColours::countOf(picture, third, ScreenColours::base, 4) <
               third.width() * third.height() / 4;
    })) << "the new clip's tile did not appear";
    EXPECT_TRUE(session->programRunning());
}

// A clip renamed from the keyboard: its menu's "Átnevezés…" chosen with the arrow keys, the new
// name typed over the selected old one, Return.
TEST_F(KeyboardTest, AClipIsRenamedFromTheKeyboard) {
    startDesktop();
    // Each step waits for what it opens: the menu under the tile, then the dialog in the middle.
    auto panelShown = [&](const QRect& area) {
        return waitUntil([&] {
            return ScreenColours::countOf(window(), area, ScreenColours::surface, 3) >
                   area.width() * area.height() / 2;
        });
    };
    session->click(at(firstClipTile), 3);
    ASSERT_TRUE(panelShown(QRect(at(firstClipTile).x() - session->windowRect().x() + 10,
                                 at(firstClipTile).y() - session->windowRect().y() + 10,
                                 int(150 * scale()), int(40 * scale()))))
        << "the clip's menu did not open";
    session->key("Down");
    session->key("Return");
    // The dialog's title row, right of its title.
    ASSERT_TRUE(panelShown(
        QRect(int(300 * scale()), int(112 * scale()), int(150 * scale()), int(22 * scale()))))
        << "the rename dialog did not open";
    // Plain letters: xdotool types others by remapping a key, which a loaded X server can lose.
    session->type("Reggeli klip");
    session->key("Return");
    ASSERT_TRUE(waitUntil([&] {
        return QString::fromUtf8(readFile(session->clipFolder() + "/index.json"))
            .contains(QString::fromUtf8("\"Reggeli klip\""));
    })) << "the clip was not renamed";
    EXPECT_TRUE(session->programRunning());
}

}  // namespace

}  // namespace tavorix::testing
