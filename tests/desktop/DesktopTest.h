#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <memory>

#include "DesktopSession.h"

namespace tavorix::testing {

// A test of the built program on a desktop of its own (DesktopSession), with the places of the
// main window's controls in its own points.
class DesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    // Starts the desktop and the program; the test stops when either fails.
    void startDesktop(const DesktopSession::Options& options = {});

    // Places in the main window (points), as its layout puts them.
    static constexpr QPointF addButton{592, 245};
    static constexpr QPointF firstPictureTile{517, 245};
    static constexpr QPointF firstClipTile{77, 245};
    static constexpr QPointF previewMiddle{184, 103};
    // Between the source switch and the status line: nothing but the window's background.
    static constexpr QPointF emptyBackground{494, 75};

    QPoint at(QPointF point) const { return session->at(point.x(), point.y()); }
    // The main window's part of the screen now (saved as build/screenshots/NAME.png if named).
    QImage window(const QString& name = {}) const;
    // The control column (right of the preview) in window pixels.
    QRect controlColumn() const;
    double scale() const { return scale_; }
    // The record button's fill in window pixels; empty while it is not shown.
    QRect recordButton() const;
    // The settings gear right of `record` (the record button's fill) in window pixels.
    QRect gearBeside(const QRect& record) const;
    // The lower part of the control column, where the recording controls are, in window pixels.
    QRect recordingControls() const;
    // Whether the recording controls' save button is enabled (fully opaque mint).
    bool saveEnabled() const;
    // Presses Tab (at most `limit` times) until `control` (window pixels) shows the focus ring.
    bool tabUntilRingAround(const QRect& control, int limit = 16);

    std::unique_ptr<DesktopSession> session;

private:
    double scale_ = 1;
};

}  // namespace tavorix::testing
