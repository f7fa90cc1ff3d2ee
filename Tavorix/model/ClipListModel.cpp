/*
 * Shows the store's clips as rows and keeps one of them selected. Changes are made in the store
 * and then read back through refresh, so the rows follow what the store really holds. The
 * selection is an id looked up in the current rows; choosing through select also stores it and has
 * the clip loaded. QML passes ids as text, which is parsed before use.
 */
#include "model/ClipListModel.h"

#include <algorithm>

#include "model/PersistedSettings.h"

namespace tavorix {

namespace {

using Key = PersistedSettings::Key;

// Order and length count too: the ids 1, 2 against 2, 1, or against 1 alone, are not the same.
bool sameIDs(const std::vector<Clip>& a, const std::vector<Clip>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Clip& x, const Clip& y) { return x.id == y.id; });
}

}  // namespace

// A stored id that names no present clip gives way to the first one, and an empty library leaves
// nothing selected. Nothing is stored or loaded here; loadClip is not called.
ClipListModel::ClipListModel(ClipStore& store, SettingsStore& settings, Desktop& desktop,
                             std::optional<QUuid> stored, Hooks hooks, QObject* parent)
    : QAbstractListModel(parent),
      store_(store),
      settings_(settings),
      desktop_(desktop),
      hooks_(std::move(hooks)),
      clips_(store.clips()) {
    if (stored && clip(stored->toString()))
        selectedClipID_ = stored;
    else if (!clips_.empty())
        selectedClipID_ = clips_.front().id;
}

int ClipListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ClipListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Clip& c = clips_[std::size_t(index.row())];
    switch (role) {
        case ClipIDRole:
            return c.idText();
        case NameRole:
        case Qt::DisplayRole:
            return c.name;
        case DurationRole:
            return c.duration;
        case CreatedRole:
            return c.created;
        case HasBackgroundRole:
            // A clip that does not say whether it has a background counts as having none.
            return c.hasBackground.value_or(false);
        case VideoRole:
            return store_.videoPath(c);
        case ThumbnailRole:
            return store_.thumbnailPath(c);
        default:
            return {};
    }
}

QHash<int, QByteArray> ClipListModel::roleNames() const {
    return {{ClipIDRole, "clipID"},
            {NameRole, "name"},
            {DurationRole, "duration"},
            {CreatedRole, "created"},
            {HasBackgroundRole, "hasBackground"},
            {VideoRole, "video"},
            {ThumbnailRole, "thumbnail"}};
}

// Comparing parsed ids makes letter case and braces irrelevant. Text that is no id parses to a
// null one and finds nothing.
std::optional<Clip> ClipListModel::clip(const QString& id) const {
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull())
        return std::nullopt;
    for (const Clip& c : clips_) {
        if (c.id == uuid)
            return c;
    }
    return std::nullopt;
}

// The id can outlive its clip for a moment, as in deleteClip between the refresh and the next
// choice. The result is then empty although an id is set.
std::optional<Clip> ClipListModel::selectedClip() const {
    if (!selectedClipID_)
        return std::nullopt;
    for (const Clip& c : clips_) {
        if (c.id == *selectedClipID_)
            return c;
    }
    return std::nullopt;
}

bool ClipListModel::selectedHasBackground() const {
    const auto selected = selectedClip();
    return selected && selected->hasBackground.value_or(false);
}

QString ClipListModel::selectedClipText() const {
    // The same form select writes to the settings: upper case, without braces.
    return selectedClipID_ ? selectedClipID_->toString(QUuid::WithoutBraces).toUpper() : QString();
}

void ClipListModel::setClips(std::vector<Clip> clips) {
    if (clips == clips_)
        return;
    // The same clips in the same order change in place, so the views keep their tiles.
    if (sameIDs(clips, clips_)) {
        clips_ = std::move(clips);
        // There is at least one row here, as two empty lists are equal and have returned above;
        // both indexes are valid.
        emit dataChanged(index(0), index(count() - 1));
    } else {
        const int before = count();
        beginResetModel();
        clips_ = std::move(clips);
        endResetModel();
        // A mere change of order resets the rows but leaves the count alone.
        if (count() != before)
            emit countChanged();
    }
    // The selected clip's data, such as its name, may have changed under the same id, so this is
    // sent even though the id did not change.
    emit selectedClipChanged();
}

void ClipListModel::refresh() {
    setClips(store_.clips());
}

void ClipListModel::thumbnailMade() {
    emit thumbnailsChanged();
}

void ClipListModel::setSelectedClipID(const std::optional<QUuid>& id) {
    if (selectedClipID_ == id)
        return;
    selectedClipID_ = id;
    emit selectedClipChanged();
}

// Empty text clears the selection, while text that names no listed clip changes nothing.
void ClipListModel::select(const QString& id) {
    if (id.isEmpty()) {
        select(std::nullopt);
        return;
    }
    if (const auto chosen = clip(id))
        select(chosen->id);
}

void ClipListModel::select(const std::optional<QUuid>& id) {
    // A clip that is no longer in the library is not chosen: nothing would play it.
    if (id &&
        std::none_of(clips_.begin(), clips_.end(), [&](const Clip& c) { return c.id == *id; })) {
        return;
    }
    // Returns early for the clip already selected, but the steps below still run, so choosing it
    // again loads it again.
    setSelectedClipID(id);
    if (id)
        settings_.setValue(Key::selectedClip, id->toString(QUuid::WithoutBraces).toUpper());
    else
        settings_.remove(Key::selectedClip);
    // Comes last, when the selection is already the new one for whoever loads it.
    hooks_.loadClip();
}

void ClipListModel::rename(const QString& id, const QString& name) {
    const QString trimmed = name.trimmed();
    const auto chosen = clip(id);
    if (trimmed.isEmpty() || !chosen)
        return;
    if (const auto renamed = store_.rename(chosen->id, trimmed); !renamed)
        hooks_.report(renamed.error().description);
    // Done after a failure as well, so the row shows the name the store has now.
    refresh();
}

void ClipListModel::deleteClip(const QString& id) {
    const auto chosen = clip(id);
    if (!chosen)
        return;
    const bool wasSelected = selectedClipID_ == chosen->id;
    if (const auto trashed = store_.trash(*chosen); !trashed)
        hooks_.report(trashed.error().description);
    refresh();
    // After a failed trash the clip may still be listed; it then stays selected. Only when it is
    // really gone does the first remaining clip follow, or none.
    if (wasSelected && !selectedClip()) {
        // Told before select, whose loadClip would otherwise run ahead of the news that the old
        // clip was deleted.
        hooks_.selectedDeleted();
        select(clips_.empty() ? std::nullopt : std::optional(clips_.front().id));
    }
}

void ClipListModel::revealClip(const QString& id) {
    if (const auto chosen = clip(id))
        desktop_.reveal(store_.videoPath(*chosen));
}

}  // namespace tavorix
