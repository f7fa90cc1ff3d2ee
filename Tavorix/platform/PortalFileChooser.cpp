#include "platform/PortalFileChooser.h"

#include "platform/PortalResponse.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QList>
#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace tavorix::portal {

// A pattern of a filter as the portal's `(us)`: kind 0 is a glob.
struct Pattern {
    uint kind = 0;
    QString glob;
};
// A named filter, `(sa(us))`.
struct Filter {
    QString name;
    QList<Pattern> patterns;
};

QDBusArgument& operator<<(QDBusArgument& out, const Pattern& pattern) {
    out.beginStructure();
    out << pattern.kind << pattern.glob;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Pattern& pattern) {
    in.beginStructure();
    in >> pattern.kind >> pattern.glob;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const Filter& filter) {
    out.beginStructure();
    out << filter.name << filter.patterns;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Filter& filter) {
    in.beginStructure();
    in >> filter.name >> filter.patterns;
    in.endStructure();
    return in;
}

}  // namespace tavorix::portal

Q_DECLARE_METATYPE(tavorix::portal::Pattern)
Q_DECLARE_METATYPE(tavorix::portal::Filter)

namespace tavorix {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooser = QStringLiteral("org.freedesktop.portal.FileChooser");
// Starting the portal and its desktop's backend can take a while on a busy session.
constexpr int startTimeout_ms = 10000;

QDBusConnection bus() {
    return QDBusConnection::sessionBus();
}

}  // namespace

bool PortalFileChooser::available() {
    static const bool offered = [] {
        if (!bus().isConnected())
            return false;
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, desktopPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << chooser << QStringLiteral("version");
        const QDBusMessage reply = bus().call(get, QDBus::Block, startTimeout_ms);
        return reply.type() == QDBusMessage::ReplyMessage;
    }();
    return offered;
}

PortalFileChooser::Answer PortalFileChooser::open(const Request& request) {
    if (!available())
        return {};
    qDBusRegisterMetaType<portal::Pattern>();
    qDBusRegisterMetaType<QList<portal::Pattern>>();
    qDBusRegisterMetaType<portal::Filter>();
    qDBusRegisterMetaType<QList<portal::Filter>>();

    // The request's object path follows from our bus name and the token, so the answer is
    // listened for before the call is made and cannot be missed.
    const QString token = QStringLiteral("tavorix%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    PortalResponse response;
    if (!bus().connect(service, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), &response, SLOT(respond(QDBusMessage))))
        return {};
    QDBusServiceWatcher watcher(service, bus(), QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &response,
                     &PortalResponse::abandon);

    portal::Filter filter{request.filterName, {}};
    for (const QString& glob : request.patterns)
        filter.patterns.push_back({0, glob});
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("multiple"), false}};
    if (!request.acceptLabel.isEmpty())
        options.insert(QStringLiteral("accept_label"), request.acceptLabel);
    if (!filter.patterns.isEmpty()) {
        const QList<portal::Filter> filters{filter};
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filter));
    }
    if (!request.folder.isEmpty()) {
        // The portal takes the folder as a null-terminated byte string.
        QByteArray folder = request.folder.toUtf8();
        folder.append('\0');
        options.insert(QStringLiteral("current_folder"), folder);
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, desktopPath, chooser, QStringLiteral("OpenFile"));
    call << request.parentWindow << request.title << options;
    const QDBusMessage reply = bus().call(call, QDBus::Block, startTimeout_ms);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    response.wait();
    bus().disconnect(service, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                     QStringLiteral("Response"), &response, SLOT(respond(QDBusMessage)));
    if (!response.code || *response.code == 2)
        return {};
    if (*response.code == 1)
        return {Outcome::cancelled, {}};
    const QStringList uris = response.results.value(QStringLiteral("uris")).toStringList();
    const QUrl chosen = uris.isEmpty() ? QUrl() : QUrl(uris.front());
    if (!chosen.isLocalFile())
        return {Outcome::cancelled, {}};
    return {Outcome::chosen, chosen.toLocalFile()};
}

}  // namespace tavorix
