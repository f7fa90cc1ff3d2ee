#include "ui/EffectIconProvider.h"

#include "ui/EffectIcons.h"

namespace tavorix {

QImage EffectIconProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
    QImage image = EffectIcons::picture(id);
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size != nullptr)
        *size = image.size();
    return image;
}

}  // namespace tavorix
