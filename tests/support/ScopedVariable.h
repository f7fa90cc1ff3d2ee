#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tavorix::testing {

// Sets an environment variable while an instance lives; the earlier value (or its absence)
// comes back when it goes, also when the test stops early.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (wasSet_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool wasSet_;
    QByteArray previous_;
};

}  // namespace tavorix::testing
