/*
 * Runs the program at TAVORIX_TOOL and blocks until it ends; failing to start or passing five
 * minutes gives status −1.
 */
#include "ToolRun.h"

#include <QProcess>

namespace tavorix {

ToolRun runTool(const QStringList& arguments) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(TAVORIX_TOOL), arguments);
    if (!tool.waitForFinished(300'000))
        return {};
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAll())};
}

}  // namespace tavorix
