#include "platform/FreedesktopServices.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QObject>
#include <QTemporaryDir>
#include <vector>

namespace tavorix {
namespace {

// Takes the URLs the desktop would open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

bool touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("[Desktop Entry]\n") > 0;
}

TEST(FreedesktopServicesTest, FindsTheFirstEntryInFolderOrder) {
    QTemporaryDir dir;
    const QString user = dir.filePath("user/applications");
    const QString system = dir.filePath("system/applications");
    const QString flatpak = dir.filePath("flatpak/exports/share/applications");
    const QString entry = "com.obsproject.Studio.desktop";
    const QStringList folders{user, system, flatpak};
    EXPECT_FALSE(FreedesktopServices::findApplication(entry, folders));
    ASSERT_TRUE(touch(flatpak + "/" + entry));
    EXPECT_EQ(FreedesktopServices::findApplication(entry, folders), flatpak + "/" + entry);
    ASSERT_TRUE(touch(system + "/" + entry));
    EXPECT_EQ(FreedesktopServices::findApplication(entry, folders), system + "/" + entry);
    // A name with a path in it is never looked up.
    EXPECT_FALSE(FreedesktopServices::findApplication("../system/applications/" + entry, {user}));
}

TEST(FreedesktopServicesTest, ApplicationFoldersFollowTheXdgVariablesAndIncludeFlatpak) {
    qputenv("XDG_DATA_HOME", "/home/anna/.local/share");
    qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    EXPECT_EQ(FreedesktopServices::applicationFolders(),
              (QStringList{"/home/anna/.local/share/applications", "/usr/local/share/applications",
                           "/usr/share/applications",
                           "/home/anna/.local/share/flatpak/exports/share/applications",
                           "/var/lib/flatpak/exports/share/applications"}));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

TEST(FreedesktopServicesTest, WithoutASessionBusRevealOpensTheFilesFolder) {
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QGuiApplication(argc, argv);
    // No file manager can be reached: the session bus is not there.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    EXPECT_TRUE(FreedesktopServices::reveal("/tmp/Klipek/klip.mov"));
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(catcher.opened, std::vector<QUrl>{QUrl::fromLocalFile("/tmp/Klipek")});
}

}  // namespace
}  // namespace tavorix

#include "FreedesktopServicesTest.moc"
