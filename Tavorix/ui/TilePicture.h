#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

namespace tavorix {

// A strip tile's picture: black, with the picture file at `source` over it, scaled to fill and
// cropped, the whole clipped to a rounded rectangle of `radius`. The file is read when the
// source is set (and again by `reload`); a file that cannot be read leaves the tile black.
// Main thread; painted on the scene graph's render thread.
class TilePicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // The file was read: the tile shows a picture, not only black.
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY sourceChanged)

public:
    explicit TilePicture(QQuickItem* parent = nullptr);

    QString source() const { return source_; }
    void setSource(const QString& path);
    double radius() const { return radius_; }
    void setRadius(double radius);
    bool hasPicture() const { return !picture_.isNull(); }

    Q_INVOKABLE void reload();
    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void radiusChanged();

private:
    QString source_;
    double radius_ = 7;
    QImage picture_;
};

}  // namespace tavorix
