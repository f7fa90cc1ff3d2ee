#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

#include "library/Clip.h"
#include "library/ClipStore.h"
#include "model/SettingsStore.h"
#include "platform/Desktop.h"

namespace tavorix {

// The clip library as the views list it, newest first (a copy of the store's clips, refreshed
// after each change of the store), and the clip chosen for the loop, persisted by its id.
// Choosing a clip loads it (`Hooks::loadClip`); losing the chosen one to the trash first gives
// the rest of the model its say (`Hooks::selectedDeleted`), then chooses the newest.
// Thread: the main thread.
class ClipListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The chosen clip's id (canonical text), empty for none; and whether it was recorded over a
    // background.
    Q_PROPERTY(QString selectedClipID READ selectedClipText NOTIFY selectedClipChanged)
    Q_PROPERTY(bool selectedHasBackground READ selectedHasBackground NOTIFY selectedClipChanged)

public:
    // The roles of a row: clipID (canonical text), name, duration (seconds), created (date),
    // hasBackground, video and thumbnail (paths).
    enum Role {
        ClipIDRole = Qt::UserRole + 1,
        NameRole,
        DurationRole,
        CreatedRole,
        HasBackgroundRole,
        VideoRole,
        ThumbnailRole,
    };
    Q_ENUM(Role)

    struct Hooks {
        std::function<void()> loadClip;         // the selection was set
        std::function<void()> selectedDeleted;  // the chosen clip went to the trash
        std::function<void(const QString&)> report;
    };

    // The store's clips, the stored selection when it names one of them, else the newest.
    ClipListModel(ClipStore& store, SettingsStore& settings, Desktop& desktop,
                  std::optional<QUuid> stored, Hooks hooks, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Clip>& clips() const { return clips_; }
    int count() const { return int(clips_.size()); }
    std::optional<QUuid> selectedClipID() const { return selectedClipID_; }
    std::optional<Clip> selectedClip() const;
    bool selectedHasBackground() const;
    // The clip of that id text; none when it is not in the library.
    std::optional<Clip> clip(const QString& id) const;

    // The list follows the store.
    void refresh();
    // A clip's thumbnail was made: the views read the pictures again.
    void thumbnailMade();

    // An empty id clears the selection; an id that is not in the library is ignored.
    Q_INVOKABLE void select(const QString& id);
    void select(const std::optional<QUuid>& id);
    // Trims the name; an empty one changes nothing.
    Q_INVOKABLE void rename(const QString& id, const QString& name);
    // Moves the clip to the trash.
    Q_INVOKABLE void deleteClip(const QString& id);
    // Shows the clip's movie in the file manager.
    Q_INVOKABLE void revealClip(const QString& id);

signals:
    void countChanged();
    void selectedClipChanged();
    void thumbnailsChanged();

private:
    void setClips(std::vector<Clip> clips);
    void setSelectedClipID(const std::optional<QUuid>& id);
    QString selectedClipText() const;

    ClipStore& store_;
    SettingsStore& settings_;
    Desktop& desktop_;
    Hooks hooks_;
    std::vector<Clip> clips_;
    std::optional<QUuid> selectedClipID_;
};

}  // namespace tavorix
