#include "base/Logging.h"

namespace tavorix {

Q_LOGGING_CATEGORY(switchLog, "hu.tavorix.Tavorix.switch", QtInfoMsg)

void logPlain(const QString& line) {
    qInfo().noquote() << line;
}

}  // namespace tavorix
