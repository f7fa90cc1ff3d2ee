#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace tavorix {

// SIGTERM, SIGINT and SIGHUP (logout, `kill`, Ctrl+C in a terminal) as the session's end,
// delivered through the event loop: the handler only writes the signal's number into a pipe,
// and `received` is emitted on the main thread when the loop reads it. Child processes start
// with the default dispositions again (exec resets caught signals) and inherit no pipe end.
// One instance at a time; the previous dispositions come back when it goes.
// Thread: the main thread.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void received(int signal);

private:
    void drain();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tavorix
