#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tavorix {

// The session services of a freedesktop desktop that `Desktop` offers: revealing a file in the
// file manager (org.freedesktop.FileManager1 over the session bus, else opening its folder),
// opening links with their default handler, and finding an application's desktop entry in the
// XDG application folders (Flatpak's exports included).
// Thread: the main thread.
namespace FreedesktopServices {

// Asks the file manager to show the file selected; opens the file's folder when no session bus
// or no file manager answers. False when nothing could be asked at all.
bool reveal(const QString& path);
// Opens `url` with the desktop's default handler; false when none took it.
bool openLink(const QUrl& url);
// The folders searched for desktop entries, most specific first: $XDG_DATA_HOME/applications,
// each $XDG_DATA_DIRS/applications, then Flatpak's user and system exports.
QStringList applicationFolders();
// The first readable `desktopEntry` file in `folders`; none when there is none.
std::optional<QString> findApplication(const QString& desktopEntry, const QStringList& folders);
// Starts the application of a desktop entry file through GLib's launcher (`gio launch`, fixed
// arguments, no shell), which reads the entry as the desktop does; false when it cannot start.
bool launch(const QString& desktopEntryFile);

}  // namespace FreedesktopServices

}  // namespace tavorix
