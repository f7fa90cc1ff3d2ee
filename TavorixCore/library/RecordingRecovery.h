#pragma once

#include <QStringList>
#include <optional>
#include <vector>

#include "library/Clip.h"
#include "library/ClipStore.h"
#include "library/LibraryError.h"
#include "library/WorkFolder.h"

namespace tavorix {

// What became of the recordings a killed run left behind.
struct RecoveredRecordings {
    std::vector<Clip> clips;              // taken into the library, in the order found
    QStringList kept;                     // could not be taken in: left where they are
    std::optional<LibraryError> failure;  // why the first of those could not
};

// Takes the recordings left in `folder` into `store`, then clears away what else the killed
// run left there. A recording holding 5 seconds or more of whole frames is rewritten as a plain
// movie and becomes a clip, named by the recording-name rule from the moment it was started,
// without background, at zoom 1; a shorter or unreadable one is removed; one that cannot be
// stored (a full disk) stays for the next start. Nothing happens while another run holds the
// folder. Thumbnails are the caller's.
// Queue: the main thread, with the store.
RecoveredRecordings recoverRecordings(const WorkFolder& folder, ClipStore& store);

}  // namespace tavorix
