#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <functional>

#include "UiApplication.h"
#include "support/QuickItems.h"
#include "ui/QuickDesktop.h"
#include "ui/ViewModule.h"

namespace tavorix::testing {

namespace {

class QuickDesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureUiApplication(); }
    void SetUp() override {
        ViewModule::addTo(engine_);
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(620, 400);
        desktop_ = std::make_unique<QuickDesktop>(engine_, [this] { return window_.get(); });
    }

    // Once the question is up, does `act` with the window's dialog buttons at hand.
    void whenAsked(std::function<void(QQuickWindow&)> act) {
        QTimer::singleShot(0, [this, act] {
            const bool asked = QTest::qWaitFor(
                [this] { return findItem(window_->contentItem(), "answer-0") != nullptr; });
            EXPECT_TRUE(asked) << "no question came up";
            act(*window_);
        });
    }
    void click(const char* name) {
        QQuickItem* button = findItem(window_->contentItem(), QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        QMetaObject::invokeMethod(button, "clicked");
    }

    // Presses `key` on the open question. A key that does nothing would leave it open: close it,
    // and say so.
    static void answerWithKey(QQuickWindow& window, Qt::Key key) {
        QTest::keyClick(&window, key);
        QObject* question = window.contentItem()->findChild<QObject*>("question");
        ASSERT_NE(question, nullptr);
        if (!QTest::qWaitFor([&] { return !question->property("visible").toBool(); })) {
            ADD_FAILURE() << "the key did not answer the question";
            QMetaObject::invokeMethod(question, "close");
        }
    }

    QQmlEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QuickDesktop> desktop_;
};

TEST_F(QuickDesktopTest, AQuestionShowsTheWindowAndReturnsTheChosenButton) {
    whenAsked([this](QQuickWindow&) { click("answer-1"); });
    const auto answer = desktop_->ask({"Felvétel folyamatban",
                                       "Mi legyen a felvétellel kilépés előtt?",
                                       {"Mentés és kilépés", "Mégse", "Elvetés és kilépés"}});
    EXPECT_TRUE(window_->isVisible());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, 1);
}

TEST_F(QuickDesktopTest, ADismissedQuestionHasNoAnswer) {
    // As Escape does: the dialog closes without a button.
    whenAsked([](QQuickWindow& window) {
        QObject* question = window.contentItem()->findChild<QObject*>("question");
        ASSERT_NE(question, nullptr);
        QMetaObject::invokeMethod(question, "close");
    });
    EXPECT_FALSE(desktop_->ask({"Felvétel folyamatban", "", {"Elvetés és kilépés", "Mégse"}}));
}

// The keyboard answers: Return the first (default) button, Escape dismisses, as cancel does.
TEST_F(QuickDesktopTest, ReturnChoosesTheDefaultAnswerAndEscapeCancels) {
    const QuickDesktop::Question question{
        "Felvétel folyamatban", "", {"Mentés és kilépés", "Mégse", "Elvetés és kilépés"}};
    whenAsked([](QQuickWindow& window) {
        window.requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        answerWithKey(window, Qt::Key_Return);
    });
    const auto chosen = desktop_->ask(question);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, 0);
    whenAsked([](QQuickWindow& window) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        answerWithKey(window, Qt::Key_Escape);
    });
    EXPECT_FALSE(desktop_->ask(question));
}

TEST(QuickDesktop, WithoutAWindowQuestionsAreDismissed) {
    ensureUiApplication();
    QQmlEngine engine;
    QuickDesktop desktop(engine, [] { return nullptr; });
    EXPECT_FALSE(desktop.ask({"Kérdés", "", {"Igen", "Nem"}}));
    EXPECT_FALSE(desktop.chooseFile({"Válassz", "Hozzáadás", {}}));
}

}  // namespace

}  // namespace tavorix::testing
