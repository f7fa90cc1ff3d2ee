#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "AppTestApplication.h"
#include "app/ModelScript.h"
#include "fakes/ModelRig.h"

namespace tavorix::testing {

namespace {

// A timer stands in for the model: it has properties to set and slots to call.
class ModelScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureAppTestApplication(); }

    // Runs the script to its end; what it ended with.
    Result<void, QString> run(const QString& text) {
        ModelScript script(model_, text.split('\n'));
        std::optional<Result<void, QString>> ran;
        script.start([&](const Result<void, QString>& outcome) { ran = outcome; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran.has_value(); }));
        return ran.value_or(QStringLiteral("did not end"));
    }

    QTimer model_;
};

TEST_F(ModelScriptTest, RunsThroughSkippingBlankAndCommentLines) {
    const auto ran = run("# a comment\n\nset objectName kép\nwait 0.01\nset interval 40\nstart");
    ASSERT_TRUE(ran) << ran.error().toStdString();
    EXPECT_EQ(model_.objectName(), "kép");
    EXPECT_EQ(model_.interval(), 40);
    EXPECT_TRUE(model_.isActive());
}

TEST_F(ModelScriptTest, AFailingLineStopsTheScriptAndSaysWhere) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"wait soon", "line 1: wait needs a number of seconds: soon"},
        {"wait -1", "line 1: wait needs a number of seconds: -1"},
        {"set nothing 1", "line 1: no property nothing"},
        {"click answer-0", "line 1: no item answer-0 to click"},
        {"bogus", "line 1: no command bogus"},
        {"start now", "line 1: no command start taking text"},
        {"# first\n\nbogus\nset objectName late", "line 3: no command bogus"},
    };
    for (const auto& c : cases) {
        model_.setObjectName("early");
        const auto ran = run(QString::fromUtf8(c.script));
        ASSERT_FALSE(ran) << c.script;
        EXPECT_EQ(ran.error(), c.error) << c.script;
        EXPECT_EQ(model_.objectName(), "early") << c.script;
    }
}

TEST_F(ModelScriptTest, ReadsAFileOrSaysWhyItCannot) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("script.txt");
    const auto missing = ModelScript::read(path);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().startsWith(path + ": ")) << missing.error().toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("wait 1\nsetMode live");
    file.close();
    const auto read = ModelScript::read(path);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(*read, (QStringList{"wait 1", "setMode live"}));
}

// On the application model, a command or a property is found on whichever of its parts has it,
// and a command's text names the case of the enumeration it takes.
TEST(ModelScriptOnTheModel, ReachesThePartsAndTheirEnumerations) {
    ensureAppTestApplication();
    fakes::ModelRig rig;
    rig.addClip("Reggel");
    rig.plug("/dev/video0", "Front");
    rig.start();
    ASSERT_TRUE(rig.started());
    const auto run = [&](const QString& text) {
        ModelScript script(rig.model(), text.split('\n'));
        std::optional<Result<void, QString>> ran;
        script.start([&](const Result<void, QString>& outcome) { ran = outcome; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran.has_value(); }));
        return ran.value_or(QStringLiteral("did not end"));
    };
    ASSERT_EQ(rig.model().loop()->mode(), SourceMode::loop);
    const auto ran = run("setMode live\nset seconds 20\ntoggleVanish dust");
    ASSERT_TRUE(ran) << ran.error().toStdString();
    EXPECT_EQ(rig.model().loop()->mode(), SourceMode::live);
    EXPECT_EQ(rig.model().settings()->seconds(), 20);
    EXPECT_EQ(rig.model().effects()->vanish(), Vanish::dust);

    const auto sideways = run("setMode sideways");
    ASSERT_FALSE(sideways);
    EXPECT_EQ(sideways.error(), "line 1: no command setMode taking text");
    EXPECT_EQ(rig.model().loop()->mode(), SourceMode::live);
}

}  // namespace
}  // namespace tavorix::testing
