#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>

#include "engine/Engine.h"
#include "imaging/recipe/Framing.h"
#include "imaging/recipe/Image.h"
#include "library/BackgroundStore.h"
#include "model/SettingsModel.h"
#include "model/SettingsStore.h"
#include "model/Task.h"
#include "platform/Desktop.h"
#include "playback/VideoBackdrop.h"

namespace tavorix {

// What stands behind the user: "none", "blur", or a picture or video of the background library,
// by its id (the file name), persisted under `background`. The library's items are the rows,
// oldest first; a video is imported with progress and can be stopped. Each background keeps its
// framing (persisted as one JSON map); the background being edited is the chosen one, or in the
// loop the image the playing clip was recorded over.
// A video background shows its poster at once and moves once it is open; only the newest open
// may install its backdrop.
// Thread: the main thread; imports and opens resume on it.
class BackgroundModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString backgroundID READ backgroundID NOTIFY backgroundIDChanged)
    Q_PROPERTY(bool isAddingVideo READ isAddingVideo NOTIFY isAddingVideoChanged)
    // Background id → { zoom, x, y }.
    Q_PROPERTY(QVariantMap framings READ framingMap NOTIFY framingsChanged)
    // The background being edited, empty for none, and its framing as { zoom, x, y }.
    Q_PROPERTY(QString editableBackground READ editableBackgroundText NOTIFY editingChanged)
    Q_PROPERTY(QVariantMap framing READ framingValue NOTIFY editingChanged)

public:
    // The roles of a row: path (absolute), backgroundID (the file name), isVideo, and still
    // (what a tile shows: the file, or a video's poster).
    enum Role { PathRole = Qt::UserRole + 1, BackgroundIDRole, IsVideoRole, StillRole };
    Q_ENUM(Role)

    // Opens a background video.
    using BackdropOpener =
        std::function<QFuture<VideoBackdrop::Result>(const QString& path, double blur, Framing)>;

    struct Hooks {
        std::function<bool()> idle;  // no countdown, recording or save
        // A background is chosen while a recording may run (the previous id, the chosen one).
        std::function<void(const QString&, const QString&)> chosen;
        // In the loop with a clip recorded over a background: the image it was recognised
        // against (empty when none was); else none.
        std::function<std::optional<QString>()> loopedImage;
        // The framing or blur changed: the loaded clip's backdrop is prepared again.
        std::function<void()> applyClipBackdrop;
        std::function<void(const QString& id)> deleted;  // a library background went
        std::function<void(const QString&)> report;
    };

    // Starts from the stored choice and framings; the background reaches the engine with the
    // first `setBackground`.
    BackgroundModel(Engine& engine, BackgroundStore& store, SettingsStore& settings,
                    SettingsModel& preferences, Desktop& desktop, QString storedID,
                    std::map<QString, Framing> framings, BackdropOpener openBackdrop, Hooks hooks,
                    QObject* parent = nullptr);
    ~BackgroundModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(backgrounds_.size()); }
    QString backgroundID() const { return backgroundID_; }
    // Absolute paths of the library's backgrounds, oldest first.
    const QStringList& backgrounds() const { return backgrounds_; }
    const std::map<QString, Framing>& framings() const { return framings_; }
    bool isAddingVideo() const { return isAddingVideo_; }
    std::optional<QString> editableBackground() const;
    Framing framing() const;
    // The framing stored for a background id; the default framing when there is none.
    Framing framingOf(const QString& id) const;
    // The still with the current image blur and the framing stored for `id`.
    Image prepared(const Image& image, const QString& id) const;
    // The running video background, while there is one.
    const std::shared_ptr<VideoBackdrop>& backgroundVideo() const { return backgroundVideo_; }
    // Whether a still picture (not a video, nor its poster) is the background now.
    bool showsStill() const;

    Q_INVOKABLE void setBackground(const QString& id);
    // Asks the user for a picture or movie file and adds it.
    Q_INVOKABLE void addBackground();
    // Adds a picture or movie file to the library as a chosen file is added.
    Q_INVOKABLE void addBackgroundFile(const QString& file);
    // Stops the running video import, if any: it adds nothing and reports no error.
    Q_INVOKABLE void cancelAddingVideo();
    // Trashes a background of the library; any other path is refused with the error shown and
    // nothing else changes.
    Q_INVOKABLE void deleteBackground(const QString& path);
    void setFraming(const Framing& framing);
    // Through the clamping of Framing(zoom, x, y).
    Q_INVOKABLE void setFraming(double zoom, double x, double y);
    // Re-applies blur and framing to the background and the clip's backdrop.
    Q_INVOKABLE void applyFraming();
    // The blur strength changed: a blurred room follows it.
    void blurStrengthChanged(double strength);
    // The library's items, read again.
    void refresh();

signals:
    void countChanged();
    void backgroundIDChanged();
    void isAddingVideoChanged();
    void framingsChanged();
    // What the editing works on, or its framing, may have changed.
    void editingChanged();

private:
    std::optional<QString> backgroundPath(const QString& id) const;
    // Where the open-file request starts: the folder of the last file chosen while it exists,
    // else the user's pictures folder.
    QString backgroundFolder() const;
    void setBackgroundID(const QString& id);
    void setFramings(std::map<QString, Framing> framings);
    void storeFramings();
    QVariantMap framingMap() const;
    QString editableBackgroundText() const;
    QVariantMap framingValue() const;

    Engine& engine_;
    BackgroundStore& store_;
    SettingsStore& settings_;
    SettingsModel& preferences_;
    Desktop& desktop_;
    BackdropOpener openBackdrop_;
    Hooks hooks_;

    QString backgroundID_;
    QStringList backgrounds_;
    std::map<QString, Framing> framings_;
    bool isAddingVideo_ = false;
    std::stop_source videoImport_{std::nostopstate};
    std::optional<Image> backgroundImage_;
    std::shared_ptr<VideoBackdrop> backgroundVideo_;
    std::shared_ptr<Task> videoTask_;
};

}  // namespace tavorix
