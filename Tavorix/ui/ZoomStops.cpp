#include "ui/ZoomStops.h"

#include <cmath>

#include "model/SettingsModel.h"

namespace tavorix {

QVariantList ZoomStops::values() {
    QVariantList list;
    for (const double stop : SettingsModel::zoomStops)
        list.append(stop);
    return list;
}

double ZoomStops::snapped(double zoom) {
    for (const double stop : SettingsModel::zoomStops) {
        if (std::abs(stop - zoom) < 0.035)
            return stop;
    }
    return zoom;
}

}  // namespace tavorix
