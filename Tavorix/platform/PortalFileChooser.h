#pragma once

#include <QString>
#include <QStringList>

namespace tavorix {

// The desktop's own file chooser, through the FileChooser interface of xdg-desktop-portal on
// the session bus: GNOME's, KDE's or another desktop's dialog, in the user's language.
// Thread: the main thread. `open` handles events in a nested loop until the dialog answers.
class PortalFileChooser {
public:
    struct Request {
        QString title;
        QString acceptLabel;
        QString filterName;    // "Képek és videók"
        QStringList patterns;  // "*.jpg", "*.png", …
        QString folder;        // where the dialog starts; empty: its own choice
        QString parentWindow;  // "x11:<hex id>" of the window it belongs to, or empty
    };
    enum class Outcome { chosen, cancelled, unavailable };
    struct Answer {
        Outcome outcome = Outcome::unavailable;
        QString path;  // the chosen local file
    };

    // Whether the session's portal offers a file chooser; asked once, then remembered.
    static bool available();
    // Shows the dialog and waits for its answer; `unavailable` when the portal cannot be asked
    // or fails, so that the caller shows a dialog of its own.
    static Answer open(const Request& request);
};

}  // namespace tavorix
