/*
 * Collects Qt's log messages from construction to destruction, then puts the previous handler
 * back. The handler is a plain function with no instance, so the lines are static and guarded by a
 * mutex, and instances share them.
 */
#pragma once

#include <QString>
#include <QtGlobal>
#include <mutex>
#include <vector>

namespace tavorix::testing {

// The log lines written while a test runs.
class LogLines {
public:
    LogLines() {
        std::lock_guard lock(mutex());
        // Drops what an earlier instance collected.
        lines().clear();
        previous_ = qInstallMessageHandler(&LogLines::collect);
    }
    ~LogLines() { qInstallMessageHandler(previous_); }
    std::vector<QString> taken() const {
        std::lock_guard lock(mutex());
        return lines();
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& line) {
        std::lock_guard lock(mutex());
        lines().push_back(line);
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<QString>& lines() {
        static std::vector<QString> l;
        return l;
    }
    QtMessageHandler previous_;
};

}  // namespace tavorix::testing
