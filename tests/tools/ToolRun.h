#pragma once

#include <QString>
#include <QStringList>

namespace tavorix {

// What a run of the tool, as the program itself in a child process, wrote (standard output and
// error together) and the status it ended with (−1 when it did not end normally).
struct ToolRun {
    int status = -1;
    QString output;
};

ToolRun runTool(const QStringList& arguments);

}  // namespace tavorix
