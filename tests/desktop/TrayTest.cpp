#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include "DesktopTest.h"

namespace tavorix::testing {

namespace {

class TrayTest : public DesktopTest {
protected:
    QDBusConnection bus() const { return QDBusConnection(session->busAddress()); }
    // A property of a bus object; invalid when it cannot be read.
    QVariant propertyOf(const QString& service, const QString& path, const QString& interface,
                        const QString& name) const {
        QDBusMessage get =
            QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
        get << interface << name;
        const QDBusMessage reply = bus().call(get);
        return reply.arguments().isEmpty()
                   ? QVariant()
                   : reply.arguments().front().value<QDBusVariant>().variant();
    }
    // A property of the tray's StatusNotifierItem.
    QVariant itemProperty(const QString& name) const {
        return propertyOf(service_, path_, "org.kde.StatusNotifierItem", name);
    }
    // Finds the program's item among those the host's watcher has.
    bool findItem() {
        return waitUntil([&] {
            const QStringList items =
                propertyOf("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")
                    .toStringList();
            if (items.isEmpty())
                return false;
            // "service/path" or only the service, whose item sits at the usual path.
            const QString item = items.front();
            const qsizetype slash = item.indexOf('/');
            service_ = slash < 0 ? item : item.left(slash);
            path_ = slash < 0 ? QString("/StatusNotifierItem") : item.mid(slash);
            return true;
        });
    }
    QString service_;
    QString path_;
};

// One entry of a dbusmenu layout, `(ia{sv}av)`, with its children.
struct MenuNode {
    int id = 0;
    QString label;
    bool visible = true;
    std::vector<MenuNode> children;
};

MenuNode readNode(const QDBusArgument& argument) {
    MenuNode node;
    argument.beginStructure();
    argument >> node.id;
    QVariantMap properties;
    argument >> properties;
    node.label = properties.value("label").toString();
    node.visible = properties.value("visible", true).toBool();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.push_back(readNode(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

// The item under the desktop's tray host has pictures and a theme icon name; its exported menu
// lists the menu-bar entries; closing the window keeps the program, and the menu's "Ablak
// megnyitása" shows the window again.
TEST_F(TrayTest, TheTrayItemHasAnIconAMenuAndReopensTheWindow) {
    DesktopSession::Options options;
    options.trayHost = true;
    startDesktop(options);
    ASSERT_TRUE(findItem()) << "the program's tray item did not register";

    EXPECT_FALSE(itemProperty("IconName").toString().isEmpty()) << "the item has no icon name";
    const QDBusArgument pixmaps = itemProperty("IconPixmap").value<QDBusArgument>();
    int pictures = 0;
    int largest = 0;
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        pixmaps.beginStructure();
        pixmaps >> width >> height >> bytes;
        pixmaps.endStructure();
        if (width > 0 && bytes.size() == qsizetype(width) * height * 4) {
            ++pictures;
            largest = std::max(largest, width);
        }
    }
    pixmaps.endArray();
    EXPECT_GE(pictures, 2) << "the item has no pictures";
    EXPECT_GE(largest, 32);

    const QString menuPath = itemProperty("Menu").value<QDBusObjectPath>().path();
    ASSERT_FALSE(menuPath.isEmpty());
    auto layout = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(service_, menuPath,
                                                           "com.canonical.dbusmenu", "GetLayout");
        call << 0 << -1 << QStringList{};
        const QDBusMessage reply = bus().call(call);
        return reply.arguments().size() < 2 ? MenuNode{}
                                            : readNode(reply.arguments()[1].value<QDBusArgument>());
    };
    MenuNode root;
    ASSERT_TRUE(waitUntil([&] { return !(root = layout()).children.empty(); }));
    QStringList labels;
    int openID = -1;
    for (const MenuNode& entry : root.children) {
        if (entry.visible && !entry.label.isEmpty())
            labels << entry.label;
        if (entry.label == QString::fromUtf8("Ablak megnyitása"))
            openID = entry.id;
    }
    EXPECT_EQ(
        labels,
        (QStringList{QString::fromUtf8("Váltás élő kamerára"), QString::fromUtf8("Klip lejátszása"),
                     QString::fromUtf8("Adás leállítása"), QString::fromUtf8("Ablak megnyitása"),
                     QString::fromUtf8("Kilépés")}));
    ASSERT_GE(openID, 0);

    // Closed through the window manager (Alt+F4), the window goes and the program stays.
    // The window manager acts on the window it has focused: asked again until it has.
    for (int i = 0; i < 4 && session->windowVisible(); ++i) {
        session->activate(session->mainWindow());
        session->key("alt+F4");
        waitUntil([&] { return !session->windowVisible(); }, 5000);
    }
    ASSERT_FALSE(session->windowVisible()) << "the window did not close";
    EXPECT_TRUE(session->programRunning());

    QDBusMessage event =
        QDBusMessage::createMethodCall(service_, menuPath, "com.canonical.dbusmenu", "Event");
    event << openID << QString("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0)))
          << uint(0);
    const QDBusMessage answer = bus().call(event);
    ASSERT_NE(answer.type(), QDBusMessage::ErrorMessage) << answer.errorMessage().toStdString();
    // Closing let go of the window's X window: the one shown again is a new one.
    EXPECT_TRUE(waitUntil([&] { return !session->findWindow("Tavorix").isEmpty(); }))
        << "\"Ablak megnyitása\" did not show the window";
}

}  // namespace

}  // namespace tavorix::testing
