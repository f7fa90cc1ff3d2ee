/*
 * Walks the item tree of the main window in several states and reports the texts that are cut,
 * wider than their item or wider than their button. The states run in order on one window, and
 * each keeps what the earlier ones set. Faults are gathered in a list first, so one run names them
 * together with the state they occur in.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "ModelScene.h"
#include "effects/Costume.h"
#include "effects/Look.h"
#include "effects/Vanish.h"
#include "effects/Walker.h"

namespace tavorix::testing {

namespace {

using LabelFitTest = ModelSceneTest;

// Every shown text of `item` and below: none cut short, none wider than its place (texts that
// wrap aside), and every button's label within the button. Each fault names the text.
void expectLabelsFit(QQuickItem* item, std::vector<std::string>& faults) {
    // An item is invisible whenever its parent is, so the whole branch below can be skipped.
    if (!item->isVisible())
        return;
    // Matched by its beginning, since a type extended in QML gets a longer class name. Text fields
    // share that beginning and are left out by name.
    const QByteArray type = item->metaObject()->className();
    const QString text = item->property("text").toString();
    if (type.startsWith("QQuickText") && !type.startsWith("QQuickTextField") && !text.isEmpty()) {
        // Zero is Text.NoWrap. The half unit of tolerance below absorbs rounding: 80.4 in a place
        // of 80 passes, 80.6 does not.
        const bool wraps = item->property("wrapMode").toInt() != 0;
        if (item->property("truncated").toBool())
            faults.push_back("cut: " + text.toStdString());
        else if (!wraps && item->implicitWidth() > item->width() + 0.5 && item->width() > 0)
            faults.push_back("wider than its place: " + text.toStdString());
    }
    // Items that are not controls lack these properties and give invalid values, which skips the
    // check.
    const QVariant content = item->property("contentItem");
    const QVariant available = item->property("availableWidth");
    if (content.isValid() && available.isValid() && !text.isEmpty()) {
        auto* label = content.value<QQuickItem*>();
        if (label != nullptr && label->implicitWidth() > available.toDouble() + 0.5)
            faults.push_back("spills from its button: " + text.toStdString());
    }
    for (QQuickItem* child : item->childItems())
        expectLabelsFit(child, faults);
}

// The window's labels in the widest states they take: the longest effect labels, the longest
// clip length and zoom texts, the recording hint and the framing caption.
TEST_F(LabelFitTest, EveryLabelFitsAtTheDefaultFont) {
    ClipStore::Recording recording;
    recording.duration = 75;
    rig.addClip("Reggel", recording);
    const QString still = rig.addStill(Qt::darkCyan);
    // Keeps the window from starting in the loop although there is a clip.
    rig.settings->values["playOnLaunch"] = false;
    show();
    struct State {
        const char* name;
        std::function<void()> apply;
    } states[] = {
        {"idle", [&] {}},
        {"longest labels",
         [&] {
             // One entry per menu, since two in the same menu would show the short number instead
             // of a name.
             model().effects()->setWalker(Walker::mouse);
             model().effects()->setCostume(Costume::armor);
             model().effects()->setLooks({Look::neon});
             model().settings()->setSeconds(180);
             model().settings()->setZoom(1.25);
             model().backgrounds()->setBackground(still);
             model().backgrounds()->setFraming(2.75, 0, 0);
             ASSERT_EQ(model().backgrounds()->framing(), Framing(2.75, 0, 0));
         }},
        {"vanished", [&] { model().effects()->setVanish(Vanish::wiper); }},
        {"recording",
         [&] {
             // Three seconds of countdown, then seven of recording, so the texts of a running
             // recording are measured.
             model().recording()->startRecording();
             rig.advance(3);
             ASSERT_EQ(model().recording()->phase(), Phase::recording());
             rig.advance(7);
         }},
    };
    for (const State& state : states) {
        state.apply();
        rig.settle();
        // Drawing the window lays it out; without it the widths could be those of the state
        // before.
        scene_->window()->grabWindow();
        std::vector<std::string> faults;
        expectLabelsFit(qobject_cast<QQuickItem*>(scene_->root()), faults);
        for (const std::string& fault : faults)
            ADD_FAILURE() << state.name << ": " << fault;
    }
}

}  // namespace

}  // namespace tavorix::testing
