#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace tavorix {

// Runs a script of model commands in real time, one a line: "wait SECONDS" lets the program run
// on, "set PROPERTY VALUE" sets a published property (numbers, true/false, else text), and any
// "click NAME" clicks the window's button of that object name (through the clicker, when one is
// given), and any other line calls the model's command of that name with the rest of the line,
// if any, as its one argument ("startRecording", "setMode loop"). Blank lines and lines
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

    static QStringList read(const QString& path, QString& error);

    // Runs the script; `done` is called with an empty text when it has run through, else
    // with what went wrong.
    void start(std::function<void(const QString& error)> done);

private:
    void next();
    QString runLine(const QString& line, int& waitMs);

    QObject& model_;
    QStringList lines_;
    int line_ = 0;
    std::function<void(const QString&)> done_;
    Clicker clicker_;
};

}  // namespace tavorix
