/*
 * Drives the application model from a text script, on fakes instead of real devices, and prints
 * what it publishes as name=value lines. runModel opens the script and hands it to Script, which
 * plugs in a camera, starts the rig and then reads one command at a time. Each command is turned
 * into calls on the model, and the published properties are read again afterwards; a line is
 * printed only where the text differs from the last one printed under that name. Reading stops at
 * the end of the input, at a command that cannot be carried out, or when the model agrees to quit
 * at once.
 */
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaProperty>
#include <cstdio>
#include <fstream>
#include <istream>
#include <map>
#include <memory>

#include "ToolCommand.h"
#include "fakes/ModelRig.h"
#include "model/AppModel.h"
#include "model/ModelObjects.h"

namespace tavorix::tool {
namespace {

using fakes::ModelRig;

// The value of a published property as one line of text.
QString text(const QVariant& value) {
    if (value.canConvert<Phase>() && value.metaType() == QMetaType::fromType<Phase>())
        return value.value<Phase>().toString();
    // An enumeration by its case, as the raw values read: Live → live.
    if (value.metaType().flags() & QMetaType::IsEnumeration) {
        const QString key = value.toString();
        return key.left(1).toLower() + key.mid(1);
    }
    // A list of int has no constant type id that could serve as a case label, so it is compared
    // here, ahead of the switch. The values 1, 2 and 3 print as [1,2,3].
    if (value.metaType() == QMetaType::fromType<QList<int>>()) {
        QStringList items;
        for (int item : value.value<QList<int>>())
            items << QString::number(item);
        return "[" + items.join(",") + "]";
    }
    switch (value.metaType().id()) {
        case QMetaType::Double:
            // Six significant digits hide rounding noise that would otherwise show as a change:
            // 0.1 + 0.2 prints as 0.3.
            return QString::number(value.toDouble(), 'g', 6);
        case QMetaType::Bool:
            return value.toBool() ? "true" : "false";
        case QMetaType::QVariantList:
        case QMetaType::QVariantMap:
        case QMetaType::QStringList: {
            // Compact JSON keeps a nested value on one line, as the name=value output needs. Both
            // kinds of list become arrays, a map an object.
            const QJsonValue json = QJsonValue::fromVariant(value);
            return json.isArray()
                       ? QString::fromUtf8(
                             QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact))
                       : QString::fromUtf8(
                             QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
        }
        default:
            return value.toString();
    }
}

// Runs the commands of a script against a model on fakes and prints what the model publishes.
class Script {
public:
    // The rig's folders under `data`, kept after the run; a temporary folder when empty.
    explicit Script(const QString& data)
        : rig_(data.isEmpty() ? std::make_unique<ModelRig>() : std::make_unique<ModelRig>(data)) {}

    // Returns 0 when the script ends or quits, 1 when the model does not start, 2 at the first
    // command that fails. The camera is plugged in before the start, so the model finds it there.
    int run(std::istream& input) {
        rig_->plug("/dev/video0", "Synthetic");
        rig_->start();
        if (!rig_->started()) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(rig_->failure->message),
                         qPrintable(rig_->failure->details));
            return 1;
        }
        // This is an event and not a property, so printChanges could not notice it; it is printed
        // the moment it fires, possibly in the middle of a command.
        QObject::connect(rig_->model().recording(), &RecordingModel::quitAllowed,
                         [] { std::printf("quitAllowed\n"); });
        // Nothing has been printed yet, so this writes out the whole starting state; later calls
        // print differences from it.
        printChanges();
        int line = 0;
        // Line by line as they come, so that the script may be a pipe that another program
        // writes while it watches what is printed.
        for (std::string read; std::getline(input, read);) {
            // Blank lines and comments are counted too, so the number in the error message is the
            // line's place in the script.
            ++line;
            const QString command = QString::fromStdString(read).trimmed();
            if (command.isEmpty() || command.startsWith('#'))
                continue;
            std::printf("> %s\n", qPrintable(command));
            // The trimmed command is not empty, so there is a first word for execute to read. Runs
            // of spaces collapse: a clip renamed to two words gets one space between them.
            if (!execute(command.split(' ', Qt::SkipEmptyParts))) {
                std::fprintf(stderr, "%d. sor: a parancs nem hajtható végre: „%s”\n", line,
                             qPrintable(command));
                return 2;
            }
            printChanges();
            if (quit_)
                break;
        }
        std::printf("frames_sent=%ld black_frames=%ld\n", rig_->sent.frames.load(),
                    rig_->sent.black.load());
        return 0;
    }

private:
    // False means an unknown verb, a wrong number of words where that is checked, or a wait,
    // settle or set that failed. For the other verbs the model's reaction is not judged: selecting
    // a clip that does not exist still counts as carried out, and the printed state tells what
    // came of it.
    bool execute(const QStringList& words) {
        AppModel& model = rig_->model();
        const QString& verb = words[0];
        const QString argument = words.size() > 1 ? words.mid(1).join(' ') : QString();
        if (verb == "wait" && words.size() == 2) {
            bool ok = false;
            const double seconds = argument.toDouble(&ok);
            if (!ok || seconds < 0)
                return false;
            // The tolerance absorbs the error of repeated addition. With a step of 0.1, ten steps
            // add up to slightly less than 1, and without it a wait of 1 would take an eleventh. A
            // time that is no multiple of the step is rounded up: 0.25 would take three steps.
            for (double done = 0; done < seconds - 1e-9; done += ModelRig::step_s) {
                rig_->advance(ModelRig::step_s);
                // Printed after every step, so that values which come and go during the wait are
                // seen, in order.
                printChanges();
            }
            return true;
        }
        // Waits for the recording phase to become idle; if waitFor gives false, the script stops
        // there.
        if (verb == "settle")
            return rig_->waitFor([&] { return model.recording()->phase() == Phase::idle(); });
        if (verb == "startRecording")
            model.recording()->startRecording();
        else if (verb == "finishRecording")
            model.recording()->finishRecording();
        else if (verb == "discardRecording")
            model.recording()->discardRecording();
        else if (verb == "select")
            model.clips()->select(clipID(argument));
        else if (verb == "play")
            model.loop()->play(clipID(argument));
        else if (verb == "delete")
            model.clips()->deleteClip(clipID(argument));
        else if (verb == "rename" && words.size() >= 3)
            model.clips()->rename(clipID(words[1]), words.mid(2).join(' '));
        else if (verb == "setMode")
            setMode(argument);
        else if (verb == "toggleMode")
            model.loop()->toggleMode();
        else if (verb == "toggleBroadcast")
            model.output()->toggleBroadcast();
        else if (verb == "setBackground")
            model.backgrounds()->setBackground(backgroundID(argument));
        else if (verb == "addBackground")
            addBackground(argument);
        else if (verb == "deleteBackground")
            model.backgrounds()->deleteBackground(backgroundPath(argument));
        else if (verb == "setFraming" && words.size() == 4)
            model.backgrounds()->setFraming(words[1].toDouble(), words[2].toDouble(),
                                            words[3].toDouble());
        else if (verb == "toggleVanish")
            model.effects()->toggleVanish(EffectKind::kind<EffectKind::VanishKind>(
                vanishTable.fromRaw(argument.toStdString())));
        else if (verb == "set" && words.size() == 3)
            return setProperty(words[1], words[2]);
        else if (verb == "unplug")
            rig_->unplug(cameraPath(argument));
        else if (verb == "plug")
            rig_->plug(cameraPath(argument), argument.toStdString());
        else if (verb == "answer")
            rig_->desktop->answers.push_back(argument.toInt());
        else if (verb == "quit")
            quit();
        else if (verb == "terminate")
            terminate();
        else
            return false;
        // What the command itself changed, then what followed once the queues caught up.
        printChanges();
        // The values reached by now are printed by run, after execute has returned.
        rig_->settle();
        return true;
    }

    // "live" or "loop"; any other text changes nothing.
    void setMode(const QString& raw) {
        if (const auto mode = sourceModeTable.fromRaw(raw.toStdString()))
            rig_->model().loop()->setMode(*mode);
    }

    // Qt converts the text to the property's own type, so "0.5" sets a double to 0.5. An unknown
    // name, or text that cannot be converted, gives false and ends the script. The value is a
    // single word, as execute accepts exactly three.
    bool setProperty(const QString& name, const QString& value) {
        QObject* owner = ModelObjects::withProperty(rig_->model(), qPrintable(name));
        return owner != nullptr && owner->setProperty(qPrintable(name), value);
    }

    // Any reply to a question must have been queued by an earlier answer command, as nobody can be
    // asked while the script runs. The questions the desktop holds are listed by their buttons and
    // then cleared, so the next quit does not repeat them.
    void quit() {
        answered(rig_->model().recording()->shouldQuit());
        for (const auto& question : rig_->desktop->questions)
            std::printf("asked=%s\n", qPrintable(question.buttons.join(" | ")));
        rig_->desktop->questions.clear();
    }

    // The session ends, as on SIGTERM: nobody is asked.
    void terminate() { answered(rig_->model().recording()->endSession()); }

    void answered(RecordingModel::QuitAnswer answer) {
        // Indexed by the numeric value of the answer, so the names must stay in the order of the
        // enumerators.
        const char* names[] = {"cancel", "now", "later"};
        std::printf("quit=%s\n", names[int(answer)]);
        // Only now ends the script. After cancel or later it reads on, so the commands that follow
        // can show what becomes of the recording.
        quit_ = answer == RecordingModel::QuitAnswer::now;
    }

    // "newest", "oldest", a position in the list, or "none" (the empty id). A position or an end
    // of an empty list that names no clip gives an id that is not in the library.
    QString clipID(const QString& which) const {
        const auto& clips = rig_->model().clips()->clips();
        if (which == "none")
            return {};
        bool isNumber = false;
        // Unsigned, so "-1" is no number here and falls through to the unknown id. With three
        // clips, "2" is the oldest and "3" names none.
        const std::size_t index = which.toUInt(&isNumber);
        if (!clips.empty() && which == "newest")
            return clips.front().idText();
        if (!clips.empty() && which == "oldest")
            return clips.back().idText();
        if (isNumber && index < clips.size())
            return clips[index].idText();
        // A fresh random id matches no clip, which lets a script try the model on a clip that is
        // missing.
        return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }

    // "none", "blur", "newest", or a position in the background list.
    QString backgroundID(const QString& which) const {
        if (which == "none" || which == "blur")
            return which;
        const QString path = backgroundPath(which);
        // The id of a picture is its file name without the folder. A position past the end is
        // passed on as it was typed: "7" in a list of two stays "7".
        return path.isEmpty() ? which : QFileInfo(path).fileName();
    }

    QString backgroundPath(const QString& which) const {
        const QStringList backgrounds = rig_->model().backgrounds()->backgrounds();
        if (backgrounds.isEmpty())
            return {};
        // The background list has its newest at the back, while the clip list has it at the front.
        if (which == "newest")
            return backgrounds.back();
        const qsizetype index = which.toInt();
        return index < backgrounds.size() ? backgrounds[index] : QString();
    }

    // A file, or a generated picture when none is named.
    void addBackground(QString file) {
        if (file.isEmpty()) {
            // The counter goes up between the name and the colour: the first picture is
            // picture-0.png with hue 70, the second picture-1.png with hue 140. Neighbouring
            // pictures thus differ in colour and can be told apart.
            file = rig_->directory.filePath(QString("picture-%1.png").arg(pictures_++));
            QImage picture(640, 360, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv((pictures_ * 70) % 360, 160, 200));
            picture.save(file);
        }
        // The file is queued before the call, so that it is there when the model asks the desktop
        // for one.
        rig_->desktop->files.push_back(file);
        rig_->model().backgrounds()->addBackground();
    }

    // "camera" is the first camera; any other name is a camera of its own.
    std::string cameraPath(const QString& name) {
        if (name.isEmpty() || name == "camera")
            return "/dev/video0";
        // A name keeps its path for the whole run, so unplugging and plugging it again concerns
        // the same device. New names get even numbers from 2 up, /dev/video2 and then /dev/video4,
        // and so do not collide with the first camera's 0.
        auto found = cameraPaths_.find(name);
        if (found == cameraPaths_.end())
            found = cameraPaths_
                        .emplace(name, "/dev/video" + std::to_string(2 * (cameraPaths_.size() + 1)))
                        .first;
        return found->second;
    }

    // The clips by name, newest first, and the chosen one's name.
    void printClips() {
        const ClipListModel& clips = *rig_->model().clips();
        QStringList names;
        // Names are printed, not ids, so a rename shows up as a changed list.
        for (const Clip& clip : clips.clips())
            names << clip.name;
        const auto selected = clips.selectedClip();
        print("clips", "[" + names.join(", ") + "]");
        print("selectedClip", selected ? selected->name : QString());
    }

    void print(const QString& name, const QString& value) {
        // The entry starts without a value, which differs from an empty text: a property that is
        // empty from the start is still printed once, as "name=". Names are the only key, so two
        // objects publishing the same name would share one entry.
        auto& last = printed_[name];
        if (last && *last == value)
            return;
        last = value;
        std::printf("%s=%s\n", qPrintable(name), qPrintable(value));
    }

    void printChanges() {
        printClips();
        for (QObject* part : ModelObjects::all(rig_->model())) {
            const QMetaObject* meta = part->metaObject();
            // Starting past QObject's own properties leaves out objectName.
            for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount();
                 ++i) {
                const QMetaProperty property = meta->property(i);
                // A property without a notify signal does not announce its changes, so it is not
                // part of what the model publishes.
                if (!property.hasNotifySignal())
                    continue;
                const QString name = QString::fromLatin1(property.name());
                print(name, text(property.read(part)));
            }
        }
        // Output to a pipe is held back in a buffer; without the flush, a program that waits for
        // these lines before writing its next command would wait in vain.
        std::fflush(stdout);
    }

    std::unique_ptr<ModelRig> rig_;
    std::map<QString, std::optional<QString>> printed_;
    std::map<QString, std::string> cameraPaths_;
    int pictures_ = 0;
    bool quit_ = false;
};

// Gives status 2 for a script that is not named or cannot be opened, before any rig is built;
// otherwise the status is that of the run.
int runModel(const std::vector<std::string>& arguments) {
    const QString path = QString::fromStdString(option(arguments, "script"));
    if (path.isEmpty()) {
        std::fprintf(stderr, "Meg kell adni a parancsfájlt: --script FÁJL\n");
        return 2;
    }
    std::ifstream input(QFile::encodeName(path).toStdString());
    if (!input) {
        std::fprintf(stderr, "Nem sikerült beolvasni a parancsfájlt: %s\n", qPrintable(path));
        return 2;
    }
    Script script(QString::fromStdString(option(arguments, "data")));
    return script.run(input);
}

const ToolCommand::Registration registration(
    "model",
    "--script FILE [--data DIR]  run the application model on fakes, one command per line "
    "(startRecording, wait 7, finishRecording, select newest, setMode loop, setBackground blur, "
    "unplug camera, quit, terminate, …), printing each published change as name=value; with "
    "--data the libraries and the work folder live in DIR and stay, and recordings are real "
    "movies",
    runModel);

}  // namespace
}  // namespace tavorix::tool
