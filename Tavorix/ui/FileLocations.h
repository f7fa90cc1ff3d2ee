#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

namespace tavorix {

// The file-system questions of the program's own open-file dialog, on local file URLs.
// Stateless; the main thread.
class FileLocations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `entry` as a location: a full path ("/…" or "~/…") as it is, otherwise a name inside
    // `folder`.
    Q_INVOKABLE static QUrl resolved(const QUrl& folder, const QString& entry);
    Q_INVOKABLE static bool isFolder(const QUrl& location);
    Q_INVOKABLE static bool isFile(const QUrl& location);
    // The folder that holds `location`; empty at the root.
    Q_INVOKABLE static QUrl parentOf(const QUrl& location);
    // The folder's path as the user reads it, the home folder written "~".
    Q_INVOKABLE static QString shown(const QUrl& folder);
};

}  // namespace tavorix
