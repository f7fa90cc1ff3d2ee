/*
 * Keeps the list of library backgrounds and puts the chosen one behind the user. A choice clears
 * the old picture and video, hands the engine a new background, then publishes and stores the id.
 * Videos show their still first and are replaced by the moving backdrop when an asynchronous open
 * finishes, unless a later choice cancelled it. Framings live in one map keyed by id; edits go
 * through a copy of it, are published and stored, and are then applied to the background and the
 * clip's backdrop.
 */
#include "model/BackgroundModel.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

#include "model/PersistedSettings.h"
#include "model/Publishing.h"

namespace tavorix {

namespace {

using Key = PersistedSettings::Key;

// Goes by the file name's extension alone; the content is not read. A picture named as a movie is
// therefore imported as a video and fails there.
bool isVideoFile(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.name().startsWith("video/");
}

// Works on an id as well as a full path, since only the suffix counts, in either case: "a.MOV" is
// a video.
bool isVideoBackground(const QString& id) {
    return QFileInfo(id).suffix().toLower() == "mov";
}

QVariantMap framingObject(const Framing& framing) {
    return {{"zoom", framing.zoom()}, {"x", framing.x()}, {"y", framing.y()}};
}

}  // namespace

// Fills the rows but leaves the engine alone. The stored id is taken as it is; whether its file
// still exists is found out in setBackground.
BackgroundModel::BackgroundModel(Engine& engine, BackgroundStore& store, SettingsStore& settings,
                                 SettingsModel& preferences, Desktop& desktop, QString storedID,
                                 std::map<QString, Framing> framings, BackdropOpener openBackdrop,
                                 Hooks hooks, QObject* parent)
    : QAbstractListModel(parent),
      engine_(engine),
      store_(store),
      settings_(settings),
      preferences_(preferences),
      desktop_(desktop),
      openBackdrop_(std::move(openBackdrop)),
      hooks_(std::move(hooks)),
      backgroundID_(std::move(storedID)),
      framings_(std::move(framings)) {
    refresh();
}

BackgroundModel::~BackgroundModel() {
    // An open still under way must not install its backdrop after this.
    Task::cancel(videoTask_);
}

int BackgroundModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant BackgroundModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const QString& path = backgrounds_[index.row()];
    switch (role) {
        case PathRole:
            return path;
        case BackgroundIDRole:
        case Qt::DisplayRole:
            return QFileInfo(path).fileName();
        case IsVideoRole:
            return isVideoBackground(path);
        case StillRole:
            return BackgroundStore::still(path);
        default:
            return {};
    }
}

QHash<int, QByteArray> BackgroundModel::roleNames() const {
    return {{PathRole, "path"},
            {BackgroundIDRole, "backgroundID"},
            {IsVideoRole, "isVideo"},
            {StillRole, "still"}};
}

void BackgroundModel::refresh() {
    QStringList paths;
    const QDir directory(store_.directory());
    for (const QString& name : store_.items())
        paths << directory.filePath(name);
    // An unchanged library causes no model reset, so views keep their position and tiles.
    if (paths == backgrounds_)
        return;
    beginResetModel();
    backgrounds_ = std::move(paths);
    endResetModel();
    emit countChanged();
}

// Ids are file names, so the match is on the last path component. An id that is not in the list,
// such as that of a removed file, gives nothing.
std::optional<QString> BackgroundModel::backgroundPath(const QString& id) const {
    for (const QString& path : backgrounds_) {
        if (QFileInfo(path).fileName() == id)
            return path;
    }
    return std::nullopt;
}

std::optional<QString> BackgroundModel::editableBackground() const {
    // The loop's image goes before the chosen background, so editing during playback changes the
    // framing of what the clip was recorded over.
    if (const auto looped = hooks_.loopedImage())
        return looped;
    if (backgroundID_ == "none" || backgroundID_ == "blur")
        return std::nullopt;
    return backgroundID_;
}

Framing BackgroundModel::framing() const {
    const auto editable = editableBackground();
    return editable ? framingOf(*editable) : Framing();
}

Framing BackgroundModel::framingOf(const QString& id) const {
    const auto found = framings_.find(id);
    return found != framings_.end() ? found->second : Framing();
}

Image BackgroundModel::prepared(const Image& image, const QString& id) const {
    return BackgroundStore::prepared(image, preferences_.imageBlur(), framingOf(id));
}

bool BackgroundModel::showsStill() const {
    // The id test covers the time while a video is opening: its poster is then in backgroundImage_
    // and backgroundVideo_ is still empty, yet it is no still picture.
    return backgroundImage_ && !backgroundVideo_ && !isVideoBackground(backgroundID_);
}

void BackgroundModel::setBackgroundID(const QString& id) {
    // editingChanged goes along because the editable background is derived from this id outside
    // the loop.
    publish(this, backgroundID_, id, &BackgroundModel::backgroundIDChanged,
            &BackgroundModel::editingChanged);
}

void BackgroundModel::setFramings(std::map<QString, Framing> framings) {
    publish(this, framings_, std::move(framings), &BackgroundModel::framingsChanged,
            &BackgroundModel::editingChanged);
}

// Also used to apply the current id again: nothing returns early when it is unchanged. An id whose
// picture cannot be loaded ends as "blur", and that is what gets published and stored.
void BackgroundModel::setBackground(const QString& requested) {
    QString id = requested;
    // Called while backgroundID_ still holds the previous choice, which the hook needs next to the
    // new one.
    hooks_.chosen(backgroundID_, id);
    // Everything of the old background goes first. Otherwise applyFraming would keep working on
    // the old video, or a pending open would put its backdrop over the new choice.
    backgroundImage_.reset();
    backgroundVideo_.reset();
    Task::cancel(videoTask_);
    if (id == "none") {
        engine_.setBackground(Background::none());
    } else if (id == "blur") {
        engine_.setBackground(Background::blurred(preferences_.blurStrength()));
    } else {
        const auto path = backgroundPath(id);
        std::optional<Image> still =
            path ? BackgroundStore::load(BackgroundStore::still(*path)) : std::nullopt;
        if (still) {
            backgroundImage_ = still;
            engine_.setBackground(Background::still(prepared(*still, id)));
            if (isVideoBackground(id)) {
                // The continuation holds its own task, so a later choice that cancels videoTask_
                // is seen there even though the member has moved on to another task.
                auto task = Task::replace(videoTask_);
                // Blur and framing are given now and set again once the video is open. They may
                // change in between, and applyFraming cannot reach the video before
                // backgroundVideo_ is set.
                openBackdrop_(*path, preferences_.imageBlur(), framingOf(id))
                    .then(this, [this, task, id](VideoBackdrop::Result result) {
                        if (task->isCancelled())
                            return;
                        if (!result) {
                            // The poster is already with the engine, so a failed open only needs a
                            // message and the chosen id stays.
                            hooks_.report(QString::fromUtf8("A videó háttér nem játszható le, az "
                                                            "első képkockája marad: ") +
                                          result.error().description);
                            return;
                        }
                        (*result)->set(preferences_.imageBlur(), framingOf(id));
                        backgroundVideo_ = *result;
                        engine_.setBackground(Background::moving(backgroundVideo_));
                    });
            }
        } else {
            // Reached when the file is not listed or its still does not load. Changing id here
            // makes the fallback lasting: the next start asks for "blur" and not for the lost
            // file.
            engine_.setBackground(Background::blurred(preferences_.blurStrength()));
            id = "blur";
        }
    }
    setBackgroundID(id);
    settings_.setValue(Key::background, id);
}

void BackgroundModel::blurStrengthChanged(double strength) {
    if (backgroundID_ == "blur")
        engine_.setBackground(Background::blurred(strength));
}

QString BackgroundModel::backgroundFolder() const {
    const auto last = settings_.value(Key::backgroundFolder);
    if (last && QFileInfo(last->toString()).isDir())
        return last->toString();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The home folder serves when the pictures folder does not exist on disk.
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void BackgroundModel::addBackground() {
    Desktop::FileRequest request;
    request.message =
        QString::fromUtf8("Válassz képet vagy videót (a videóból legfeljebb 3 perc kerül be)");
    request.button = QString::fromUtf8("Hozzáadás");
    request.filterName = QString::fromUtf8("Képek és videók");
    request.patterns = {"*.jpg",  "*.jpeg", "*.png", "*.heic", "*.webp", "*.bmp",  "*.gif", "*.tif",
                        "*.tiff", "*.mov",  "*.mp4", "*.m4v",  "*.mkv",  "*.webm", "*.avi"};
    request.folder = backgroundFolder();
    const auto file = desktop_.chooseFile(request);
    if (!file || file->isEmpty())
        return;
    // Stored before the import, so the next request opens in this folder even if the file turns
    // out unusable.
    settings_.setValue(Key::backgroundFolder, QFileInfo(*file).absolutePath());
    addBackgroundFile(*file);
}

// Pictures are added within the call, videos through a future that resumes later. Either way the
// list is refreshed before setBackground, which finds a path only among the listed backgrounds.
void BackgroundModel::addBackgroundFile(const QString& file) {
    if (file.isEmpty())
        return;
    if (isVideoFile(file)) {
        publish(this, isAddingVideo_, true, &BackgroundModel::isAddingVideoChanged);
        // The member normally has no stop state, so a source that can be stopped is made for each
        // import.
        videoImport_ = std::stop_source();
        store_.addVideo(file, {}, videoImport_.get_token())
            .then(this, [this](Result<QString, LibraryError> added) {
                // Back to a source without stop state: a late cancelAddingVideo then does nothing.
                videoImport_ = std::stop_source(std::nostopstate);
                if (added) {
                    refresh();
                    // During a recording the video only joins the library.
                    if (hooks_.idle())
                        setBackground(QFileInfo(*added).fileName());
                } else if (added.error().kind != LibraryError::Kind::cancelled) {
                    hooks_.report(QString::fromUtf8("A videó nem használható: ") +
                                  added.error().description);
                }
                // Reached after success, failure and cancellation alike, so the flag cannot stay
                // set once the import has ended.
                publish(this, isAddingVideo_, false, &BackgroundModel::isAddingVideoChanged);
            });
        return;
    }
    auto added = store_.add(file);
    if (!added) {
        hooks_.report(QString::fromUtf8("A kép nem használható: ") + added.error().description);
        return;
    }
    refresh();
    setBackground(QFileInfo(*added).fileName());
}

void BackgroundModel::cancelAddingVideo() {
    // Only asks for the stop. isAddingVideo_ falls when the import's continuation runs.
    videoImport_.request_stop();
}

void BackgroundModel::deleteBackground(const QString& path) {
    const QString id = QFileInfo(path).fileName();
    if (const auto trashed = store_.trash(path); !trashed) {
        hooks_.report(trashed.error().description);
        // A path the library does not hold names none of its backgrounds.
        if (trashed.error().kind == LibraryError::Kind::notInLibrary)
            return;
    }
    refresh();
    auto framings = framings_;
    framings.erase(id);
    setFramings(std::move(framings));
    storeFramings();
    // Told after the list and the framings have let go of the background, but before another one
    // takes its place.
    hooks_.deleted(id);
    if (backgroundID_ == id)
        setBackground("blur");
}

void BackgroundModel::setFraming(double zoom, double x, double y) {
    setFraming(Framing(zoom, x, y));
}

void BackgroundModel::setFraming(const Framing& framing) {
    const auto editable = editableBackground();
    // Framing is fixed while a countdown, recording or save runs, and an equal value is not stored
    // or applied again.
    if (!editable || !hooks_.idle() || framing == this->framing())
        return;
    auto framings = framings_;
    // The default is stored as the absence of an entry, which framingOf reads back as the default.
    // The map thus holds only framings that differ from it.
    if (framing == Framing())
        framings.erase(*editable);
    else
        framings[*editable] = framing;
    // Must come before the other two steps: storeFramings writes framings_, and applyFraming looks
    // the new value up there.
    setFramings(std::move(framings));
    storeFramings();
    applyFraming();
}

void BackgroundModel::storeFramings() {
    settings_.setValue(Key::framings, PersistedSettings::encodeFramings(framings_));
}

// An open video takes the new values directly. A still, or the poster of a video not yet open, is
// prepared again from the unprocessed backgroundImage_, so repeated changes do not add up. The
// clip's backdrop is told in every case.
void BackgroundModel::applyFraming() {
    if (backgroundVideo_)
        backgroundVideo_->set(preferences_.imageBlur(), framingOf(backgroundID_));
    else if (backgroundImage_)
        engine_.setBackground(Background::still(prepared(*backgroundImage_, backgroundID_)));
    hooks_.applyClipBackdrop();
}

QVariantMap BackgroundModel::framingMap() const {
    QVariantMap map;
    for (const auto& [id, framing] : framings_)
        map.insert(id, framingObject(framing));
    return map;
}

QString BackgroundModel::editableBackgroundText() const {
    // QML gets an empty string where there is nothing to edit.
    return editableBackground().value_or(QString());
}

QVariantMap BackgroundModel::framingValue() const {
    return framingObject(framing());
}

}  // namespace tavorix
