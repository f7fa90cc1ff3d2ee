/*
 * Steps through the script's lines from timers: next() hands one after another to runLine(), which
 * returns the pause wanted, and returns to the event loop once a pause is above zero. Commands and
 * properties are found by name through Qt's meta-object system, so their owner must publish them
 * there. The first failing line ends the run, and done_ gets either that error or success.
 */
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
    // Numbers become doubles: 12 is passed on as 12.0, and setProperty() converts it to the
    // property's own type.
    const double number = text.toDouble(&isNumber);
    if (isNumber)
        return number;
    return text;
}

// Calls the command `name` of `owner` with no argument, or with `text` as its one argument: as
// it is, or as the case of its enumeration that it names ("live" or "Live" for Live).
bool call(QObject& owner, const QByteArray& name, const QString& text) {
    if (text.isEmpty())
        return QMetaObject::invokeMethod(&owner, name.constData());
    const QMetaObject* meta = owner.metaObject();
    // Starts past QObject's own methods. Overloads that take another kind of argument are passed
    // over.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != name || method.parameterCount() != 1)
            continue;
        const QMetaType type = method.parameterMetaType(0);
        if (type == QMetaType::fromType<QString>())
            return method.invoke(&owner, Q_ARG(QString, text));
        if (!(type.flags() & QMetaType::IsEnumeration) || type.metaObject() == nullptr)
            continue;
        const QByteArray typeName = type.name();
        const QMetaObject* scope = type.metaObject();
        // The lookup wants the bare name: a type named A::B::Mode is looked up as Mode, and a name
        // without a colon is kept whole, since lastIndexOf() then gives -1.
        const QMetaEnum enumeration = scope->enumerator(
            scope->indexOfEnumerator(typeName.mid(typeName.lastIndexOf(':') + 1).constData()));
        const QByteArray key = (text.left(1).toUpper() + text.mid(1)).toUtf8();
        bool known = false;
        int value = enumeration.keyToValue(key.constData(), &known);
        if (!known)
            return false;
        return method.invoke(&owner, QGenericArgument(type.name(), &value));
    }
    return false;
}

}  // namespace

ModelScript::ModelScript(QObject& model, QStringList lines, QObject* parent)
    : QObject(parent), model_(model), lines_(std::move(lines)) {}

Result<QStringList, QString> ModelScript::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return path + ": " + file.errorString();
    return QString::fromUtf8(file.readAll()).split('\n');
}

void ModelScript::start(Done done) {
    done_ = std::move(done);
    line_ = 0;
    // Started from the event loop, so done is never called from inside start(), and destroying
    // this object cancels the pending step.
    QTimer::singleShot(0, this, &ModelScript::next);
}

void ModelScript::next() {
    while (line_ < lines_.size()) {
        // line_ is advanced before the line runs, so it is already the 1-based number for the
        // error message; blank and comment lines count too.
        const QString line = lines_[line_++].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto waitMs = runLine(line);
        if (!waitMs) {
            done_(QStringLiteral("line %1: %2").arg(line_).arg(waitMs.error()));
            return;
        }
        if (*waitMs > 0) {
            QTimer::singleShot(*waitMs, this, &ModelScript::next);
            return;
        }
    }
    done_({});
}

Result<int, QString> ModelScript::runLine(const QString& line) {
    const QString command = line.section(' ', 0, 0);
    const QString rest = line.section(' ', 1).trimmed();
    if (command == "wait") {
        bool ok = false;
        const double seconds = rest.toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0)
            return "wait needs a number of seconds: " + rest;
        return int(std::lround(seconds * 1000));
    }
    if (command == "click") {
        if (!clicker_ || !clicker_(rest))
            return "no item " + rest + " to click";
        return 0;
    }
    if (command == "set") {
        const QString name = rest.section(' ', 0, 0);
        QObject* owner = ModelObjects::withProperty(model_, name.toUtf8().constData());
        if (owner == nullptr)
            return "no property " + name;
        if (!owner->setProperty(name.toUtf8().constData(), valueOf(rest.section(' ', 1))))
            return "cannot set " + name;
        return 0;
    }
    const QByteArray name = command.toUtf8();
    QObject* owner = ModelObjects::withMethod(model_, name.constData());
    if (owner == nullptr || !call(*owner, name, rest))
        return "no command " + command + (rest.isEmpty() ? "" : " taking text");
    return 0;
}

}  // namespace tavorix
