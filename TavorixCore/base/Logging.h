#pragma once

#include <QLoggingCategory>
#include <QString>

namespace tavorix {

// The source-switch timing line ("hu.tavorix.Tavorix.switch").
Q_DECLARE_LOGGING_CATEGORY(switchLog)

// A plain line for the system log (an unreadable clip, a kernel that fails to compile).
void logPlain(const QString& line);

}  // namespace tavorix
