#pragma once

#include <QDBusMessage>
#include <QEventLoop>
#include <QObject>
#include <QVariantMap>
#include <optional>

namespace tavorix {

// The answer to one xdg-desktop-portal request, its Response signal: `wait` handles events
// until it comes or `abandon` is called (the portal left the bus).
// Thread: the main thread.
class PortalResponse : public QObject {
    Q_OBJECT

public:
    // The portal's code (0 done, 1 cancelled by the user, 2 ended otherwise) and its results;
    // no code when none came.
    std::optional<uint> code;
    QVariantMap results;

    void wait() {
        if (!code)
            loop_.exec();
    }

public slots:
    void respond(const QDBusMessage& message);
    void abandon() { loop_.quit(); }

private:
    QEventLoop loop_;
};

}  // namespace tavorix
