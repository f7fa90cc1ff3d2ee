#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "ContentScene.h"

namespace tavorix::testing {

namespace {

using LabelFitTest = ContentSceneTest;

// Every shown text of `item` and below: none cut short, none wider than its place (texts that
// wrap aside), and every button's label within the button. Each fault names the text.
void expectLabelsFit(QQuickItem* item, std::vector<std::string>& faults) {
    if (!item->isVisible())
        return;
    const QByteArray type = item->metaObject()->className();
    const QString text = item->property("text").toString();
    if (type.startsWith("QQuickText") && !type.startsWith("QQuickTextField") && !text.isEmpty()) {
        const bool wraps = item->property("wrapMode").toInt() != 0;
        if (item->property("truncated").toBool())
            faults.push_back("cut: " + text.toStdString());
        else if (!wraps && item->implicitWidth() > item->width() + 0.5 && item->width() > 0)
            faults.push_back("wider than its place: " + text.toStdString());
    }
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
    setClips(QVariantList{clipEntry("a", "Reggel", 75)});
    struct State {
        const char* name;
        std::function<void()> apply;
    } states[] = {
        {"idle", [&] {}},
        {"longest labels",
         [&] {
             set("walker", "mouse");
             set("costume", "armor");
             set("looks", QStringList{"neon"});
             set("seconds", 180);
             set("zoom", 1.25);
             set("editableBackground", "a.jpg");
             set("framing", QVariantMap{{"zoom", 2.75}, {"x", 0.0}, {"y", 0.0}});
         }},
        {"vanished", [&] { set("vanish", "wiper"); }},
        {"recording",
         [&] {
             set("elapsed", 7.0);
             setPhase("recording");
         }},
    };
    for (const State& state : states) {
        state.apply();
        settle();
        std::vector<std::string> faults;
        expectLabelsFit(qobject_cast<QQuickItem*>(scene_.root()), faults);
        for (const std::string& fault : faults)
            ADD_FAILURE() << state.name << ": " << fault;
    }
}

}  // namespace

}  // namespace tavorix::testing
