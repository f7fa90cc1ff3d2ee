#include "platform/PortalResponse.h"

#include <QDBusArgument>

namespace tavorix {

void PortalResponse::respond(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() >= 2) {
        code = arguments[0].toUInt();
        results = qdbus_cast<QVariantMap>(arguments[1]);
    } else {
        code = 2;
    }
    loop_.quit();
}

}  // namespace tavorix
