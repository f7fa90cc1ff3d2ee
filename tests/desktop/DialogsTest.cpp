#include <QDir>
#include <QImage>
#include <QPainter>

#include "DesktopTest.h"
#include "ScreenColours.h"
#include "fakes/TestMovies.h"
#include "fakes/TestPictures.h"
#include "support/TestFiles.h"

namespace tavorix::testing {

namespace {

const QString chooserTitle =
    QString::fromUtf8("Válassz képet vagy videót (a videóból legfeljebb 3 perc kerül be)");

class DialogsTest : public DesktopTest {
protected:
    // A picture, a short movie and a file that only claims to be a picture, in the pictures
    // folder of the test's home.
    void putFiles() {
        const QString pictures = session->home() + "/Pictures";
        QImage picture(640, 360, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        ASSERT_TRUE(picture.save(pictures + "/ablak.png"));
        fakes::TestMovie movie;
        movie.frames = 20;
        movie.draw = [](int index) {
            QImage frame(320, 180, QImage::Format_ARGB32_Premultiplied);
            frame.fill(QColor(20, 40 + index * 5, 90));
            return fakes::bufferOf(frame);
        };
        ASSERT_TRUE(movie.write(pictures + "/mozi.mov"));
        writeFile(pictures + "/hibas.jpg", "ez nem kép, csak szöveg");
    }
    int backgroundFiles(const char* suffix) const {
        return int(QDir(session->backgroundFolder())
                       .entryList({QString::fromLatin1(suffix)}, QDir::Files)
                       .size());
    }
    // Clicks "+" and waits for a window of the chooser's title.
    QString openChooser() {
        session->activate(session->mainWindow());
        session->click(at(addButton));
        QString chooser;
        // Qt may add the program's name to a dialog's title.
        waitUntil([&] { return !(chooser = session->findWindow(chooserTitle, true)).isEmpty(); });
        return chooser;
    }
};

// The fallback dialog (no portal on this desktop): a dark window of its own, opened in the
// pictures folder, where a typed name and Return choose a file. A picture and a video become
// backgrounds; a broken file gives the alert, which Return closes, and the program stays up.
TEST_F(DialogsTest, TheAddButtonChoosesAPictureAVideoAndReportsABrokenFile) {
    startDesktop();
    putFiles();
    const int pictures = backgroundFiles("*.png") + backgroundFiles("*.jpg");
    const int videos = backgroundFiles("*.mov");

    QString chooser = openChooser();
    ASSERT_FALSE(chooser.isEmpty()) << "no file dialog window opened:\n"
                                    << session->programLog().toStdString();
    // In front of the main window, drawn: the middle of its file list shows.
    const QRect frame = session->frameOf(chooser);
    const QRect list(frame.center() - QPoint(60, 60), QSize(120, 60));
    EXPECT_TRUE(waitUntil([&] {
        return ScreenColours::countOf(session->screenshot(), list, ScreenColours::surface, 3) >
               list.width() * list.height() * 8 / 10;
    })) << "the file dialog is not in front";
    session->screenshot("desktop-file-dialog");
    // A usable size of its own, not squeezed into the main window.
    EXPECT_GE(session->frameOf(chooser).width(), 600);
    EXPECT_GE(session->frameOf(chooser).height(), 400);
    session->activate(chooser);
    session->type("ablak.png");
    session->key("Return");
    ASSERT_TRUE(waitUntil([&] {
        return backgroundFiles("*.png") + backgroundFiles("*.jpg") == pictures + 1;
    })) << "the picture was not added";
    chooser = openChooser();
    ASSERT_FALSE(chooser.isEmpty());

    session->activate(chooser);
    session->type("mozi.mov");
    session->key("Return");
    ASSERT_TRUE(waitUntil([&] { return backgroundFiles("*.mov") == videos + 1; }, 60000))
        << "the video was not added";

    chooser = openChooser();
    ASSERT_FALSE(chooser.isEmpty());
    session->activate(chooser);
    session->type("hibas.jpg");
    const QImage before = window();
    session->key("Return");
    // The alert covers the middle of the window, then Return closes it.
    const QRect middle(int(200 * scale()), int(150 * scale()), int(220 * scale()),
                       int(60 * scale()));
    auto dialogShown = [&] {
        return ScreenColours::countOf(window(), middle, ScreenColours::surface, 3) >
               middle.width() * middle.height() / 3;
    };
    ASSERT_TRUE(waitUntil(dialogShown)) << "no alert for the broken file";
    window("desktop-broken-file-alert");
    session->activate(session->mainWindow());
    session->key("Return");
    EXPECT_TRUE(waitUntil([&] { return !dialogShown(); })) << "Return did not close the alert";
    EXPECT_TRUE(session->programRunning());
    EXPECT_EQ(backgroundFiles("*.png") + backgroundFiles("*.jpg"), pictures + 1);
}

// With the desktop's portal (xdg-desktop-portal with its GTK backend, as on GNOME) the desktop's
// own file chooser opens; a path typed into its location field and Return add the picture.
// (Debian 12's portal, FileChooser version 3, does not pass the start folder to OpenFile.)
TEST_F(DialogsTest, ThePortalsFileChooserAddsTheChosenPicture) {
    DesktopSession::Options options;
    options.desktop = "GNOME";
    options.portal = true;
    startDesktop(options);
    putFiles();
    const int pictures = backgroundFiles("*.png") + backgroundFiles("*.jpg");
    const QString chooser = openChooser();
    ASSERT_FALSE(chooser.isEmpty()) << "the portal's dialog did not open:\n"
                                    << session->programLog().toStdString();
    session->screenshot("desktop-file-dialog-portal");
    session->activate(chooser);
    session->key("ctrl+l");
    session->type(session->home() + "/Pictures/ablak.png");
    // The location field may take a first Return for its completion.
    for (int i = 0; i < 3 && !session->findWindow(chooserTitle, true).isEmpty(); ++i) {
        session->key("Return");
        waitUntil([&] { return session->findWindow(chooserTitle, true).isEmpty(); }, 4000);
    }
    ASSERT_TRUE(waitUntil([&] {
        return backgroundFiles("*.png") + backgroundFiles("*.jpg") == pictures + 1;
    })) << "the picture chosen in the portal's dialog was not added";
    EXPECT_TRUE(session->programRunning());
}

// The quit question while recording for more than five seconds: three answers whose labels
// stay inside their buttons, and Return chooses the first, "Mentés és kilépés": the clip is
// kept and the program ends.
TEST_F(DialogsTest, TheQuitQuestionFitsItsAnswersAndReturnSavesAndQuits) {
    startDesktop();
    const int clips = session->clipCount();
    const QRect record = recordButton();
    ASSERT_FALSE(record.isEmpty());
    session->click(session->windowRect().topLeft() + record.center());
    ASSERT_TRUE(waitUntil([&] { return saveEnabled(); }, 40000));
    session->key("ctrl+q");

    // The default answer is the mint button in the middle of the window, left of the
    // recording controls' own "Mentés" (everything else of mint is dimmed by the dialog).
    QRect answers;
    ASSERT_TRUE(waitUntil([&] {
        const QImage picture = window();
        answers = ScreenColours::boundsOf(
            picture, QRect(0, int(100 * scale()), int(368 * scale()), int(200 * scale())),
            ScreenColours::mint, 4);
        return answers.width() > 60 && answers.height() > 25;
    })) << "the quit question did not show";
    const QImage picture = window("desktop-quit-question");
    // The dialog's own colour runs above the answers, out to its edges.
    const int above = answers.top() - 4;
    int left = answers.left();
    int right = answers.right();
    while (left > 0 &&
           ScreenColours::matches(picture.pixel(left - 1, above), ScreenColours::surface, 4))
        --left;
    while (right < picture.width() - 1 &&
           ScreenColours::matches(picture.pixel(right + 1, above), ScreenColours::surface, 4))
        ++right;
    // Inside the dialog's padding: 20 points of its surface on either side of the row.
    const QRect row(left + 4, answers.top(), right - left - 8, answers.height());
    const auto read = ScreenColours::readButtonRow(
        picture, row, {ScreenColours::mint, ScreenColours::base}, ScreenColours::surface);
    EXPECT_EQ(read.buttons.size(), 3u);
    EXPECT_TRUE(read.labelsInside) << "an answer's label spills out of its button";

    // The demo's library goes with the program: the clip is counted while it runs.
    session->key("Return");
    int stored = clips;
    ASSERT_TRUE(waitUntil(
        [&] {
            stored = std::max(stored, session->clipCount());
            return !session->programRunning();
        },
        40000))
        << "Return did not save and quit";
    EXPECT_EQ(session->program().exitCode(), 0);
    EXPECT_EQ(stored, clips + 1);
}

}  // namespace

}  // namespace tavorix::testing
