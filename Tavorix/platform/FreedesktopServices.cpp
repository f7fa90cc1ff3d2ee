#include "platform/FreedesktopServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tavorix::FreedesktopServices {

namespace {

constexpr int fileManagerTimeout_ms = 3000;

bool askFileManager(const QString& path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, fileManagerTimeout_ms);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool reveal(const QString& path) {
    if (askFileManager(path))
        return true;
    return openLink(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool openLink(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QStringList applicationFolders() {
    QStringList folders;
    const QString dataHome =
        qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + "/.local/share");
    folders << dataHome + "/applications";
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = "/usr/local/share:/usr/share";
    for (const QString& dir : dataDirs.split(':', Qt::SkipEmptyParts))
        folders << dir + "/applications";
    folders << dataHome + "/flatpak/exports/share/applications"
            << "/var/lib/flatpak/exports/share/applications";
    folders.removeDuplicates();
    return folders;
}

bool launch(const QString& desktopEntryFile) {
    const QString gio = QStandardPaths::findExecutable("gio", {"/usr/bin", "/bin"});
    if (gio.isEmpty() || !QFileInfo(desktopEntryFile).isAbsolute())
        return false;
    return QProcess::startDetached(gio, {"launch", desktopEntryFile});
}

std::optional<QString> findApplication(const QString& desktopEntry, const QStringList& folders) {
    if (desktopEntry.isEmpty() || desktopEntry.contains('/'))
        return std::nullopt;
    for (const QString& folder : folders) {
        const QFileInfo entry(QDir(folder).filePath(desktopEntry));
        if (entry.isFile() && entry.isReadable())
            return entry.absoluteFilePath();
    }
    return std::nullopt;
}

}  // namespace tavorix::FreedesktopServices
