#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "base/Result.h"

namespace tavorix {

// Runs a script of model commands in real time, one a line: "wait SECONDS" lets the program run
// on, "set PROPERTY VALUE" sets a published property (numbers, true/false, else text), and any
// "click NAME" clicks the window's button of that object name (through the clicker, when one is
// given), and any other line calls the command of that name, on whichever of the model's parts
// has it, with the rest of the line, if any, as its one argument: as text, or as the case of
// the enumeration the command takes ("startRecording", "setMode loop"). Blank lines and lines
// starting with # are skipped. An unknown command, property or item stops the script with an
// error.
// Thread: the main thread.
class ModelScript : public QObject {
    Q_OBJECT

public:
    // Clicks the item of that object name; false when there is none.
    using Clicker = std::function<bool(const QString& objectName)>;

    ModelScript(QObject& model, QStringList lines, QObject* parent = nullptr);

    void setClicker(Clicker clicker) { clicker_ = std::move(clicker); }

    // The script's lines, or why the file cannot be read.
    static Result<QStringList, QString> read(const QString& path);

    // Runs the script; `done` is called when it has run through, else with what went wrong.
    using Done = std::function<void(const Result<void, QString>& ran)>;
    void start(Done done);

private:
    void next();
    // Runs one line; the milliseconds to wait before the next, or what went wrong.
    Result<int, QString> runLine(const QString& line);

    QObject& model_;
    QStringList lines_;
    int line_ = 0;
    Done done_;
    Clicker clicker_;
};

}  // namespace tavorix
