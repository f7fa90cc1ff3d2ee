#include "app/ModelScript.h"

#include <QFile>
#include <QMetaMethod>
#include <QTimer>
#include <cmath>

#include "model/ModelObjects.h"

namespace tavorix {

namespace {

QVariant valueOf(const QString& text) {
    if (text == "true" || text == "false")
        return text == "true";
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    if (isNumber)
        return number;
    return text;
}

}  // namespace

ModelScript::ModelScript(QObject& model, QStringList lines, QObject* parent)
    : QObject(parent), model_(model), lines_(std::move(lines)) {}

QStringList ModelScript::read(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = path + ": " + file.errorString();
        return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n');
}

void ModelScript::start(std::function<void(const QString&)> done) {
    done_ = std::move(done);
    line_ = 0;
    QTimer::singleShot(0, this, &ModelScript::next);
}

void ModelScript::next() {
    while (line_ < lines_.size()) {
        const QString line = lines_[line_++].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        int waitMs = 0;
        const QString error = runLine(line, waitMs);
        if (!error.isEmpty()) {
            done_(QStringLiteral("line %1: %2").arg(line_).arg(error));
            return;
        }
        if (waitMs > 0) {
            QTimer::singleShot(waitMs, this, &ModelScript::next);
            return;
        }
    }
    done_({});
}

QString ModelScript::runLine(const QString& line, int& waitMs) {
    const QString command = line.section(' ', 0, 0);
    const QString rest = line.section(' ', 1).trimmed();
    if (command == "wait") {
        bool ok = false;
        const double seconds = rest.toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0)
            return "wait needs a number of seconds: " + rest;
        waitMs = int(std::lround(seconds * 1000));
        return {};
    }
    if (command == "click") {
        if (!clicker_ || !clicker_(rest))
            return "no item " + rest + " to click";
        return {};
    }
    if (command == "set") {
        const QString name = rest.section(' ', 0, 0);
        QObject* owner = ModelObjects::withProperty(model_, name.toUtf8().constData());
        if (owner == nullptr)
            return "no property " + name;
        if (!owner->setProperty(name.toUtf8().constData(), valueOf(rest.section(' ', 1))))
            return "cannot set " + name;
        return {};
    }
    const QByteArray name = command.toUtf8();
    QObject* owner = ModelObjects::withMethod(model_, name.constData());
    const bool ok =
        owner != nullptr &&
        (rest.isEmpty() ? QMetaObject::invokeMethod(owner, name.constData())
                        : QMetaObject::invokeMethod(owner, name.constData(), Q_ARG(QString, rest)));
    return ok ? QString() : "no command " + command + (rest.isEmpty() ? "" : " taking text");
}

}  // namespace tavorix
