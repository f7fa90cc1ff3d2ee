/*
 * Starts a DesktopSession for a test and finds the main window's controls by their colour in fresh
 * screenshots. Places are kept in points and multiplied by scale_, which startDesktop() sets
 * first, so the same test works at other scales. Rectangles are relative to the window's top left
 * corner, not the screen's.
 */
#include "DesktopTest.h"

#include <QGuiApplication>

#include "ScreenColours.h"

namespace tavorix::testing {

void DesktopTest::SetUpTestSuite() {
    if (QGuiApplication::instance() != nullptr)
        return;
    // The test itself draws nothing: it reads screenshots and talks to the bus.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so both are
    // static.
    static int argc = 1;
    static char name[] = "test_desktop";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

void DesktopTest::startDesktop(const DesktopSession::Options& options) {
    scale_ = options.scale;
    session = std::make_unique<DesktopSession>();
    ASSERT_TRUE(session->start(options)) << session->failure().toStdString();
    ASSERT_TRUE(session->startProgram()) << session->failure().toStdString();
    // Drawn: the record button is there.
    ASSERT_TRUE(waitUntil([&] { return !recordButton().isEmpty(); }))
        << "the main window was not drawn:\n"
        << session->programLog().toStdString();
}

QImage DesktopTest::window(const QString& name) const {
    return session->windowPicture(session->screenshot(name));
}

// At scale 1.5 this is x 552, width 378 and height 310, fractions cut off.
QRect DesktopTest::controlColumn() const {
    return QRect(int(368 * scale_), 0, int(252 * scale_), int(207 * scale_));
}

QRect DesktopTest::recordButton() const {
    return ScreenColours::boundsOf(window(), controlColumn(), ScreenColours::coral, 6);
}

// The strip begins 9 points right of the button and ends at 604 points.
QRect DesktopTest::gearBeside(const QRect& record) const {
    return QRect(record.right() + int(9 * scale_), record.top(),
                 int(604 * scale_) - record.right() - int(9 * scale_), record.height());
}

QRect DesktopTest::recordingControls() const {
    QRect lower = controlColumn();
    lower.setTop(int(100 * scale_));
    return lower;
}

// The threshold is an area, so it grows with the square of the scale: 400 pixels at 1, 1600 at 2.
bool DesktopTest::saveEnabled() const {
    // The disabled button is drawn at 40 %: its mint is far darker.
    return ScreenColours::countOf(window(), recordingControls(), ScreenColours::mint, 8) >
           400 * scale_ * scale_;
}

bool DesktopTest::tabUntilRingAround(const QRect& control, int limit) {
    for (int i = 0; i < limit; ++i) {
        session->key("Tab");
        // The ring may be drawn late, so each Tab gets up to a second before the next.
        if (waitUntil([&] { return ScreenColours::ringAround(window(), control) > 0.8; }, 1000))
            return true;
    }
    return false;
}

}  // namespace tavorix::testing
