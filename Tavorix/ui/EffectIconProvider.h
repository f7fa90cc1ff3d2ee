#pragma once

#include <QQuickImageProvider>

namespace tavorix {

// Serves the walkers' and costumes' menu pictures to QML as image://effects/<kind>/<raw>.
// Any thread: the pictures are made once and only read afterwards.
class EffectIconProvider : public QQuickImageProvider {
public:
    EffectIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace tavorix
