#pragma once

#include <QString>

#include "base/Result.h"

namespace tavorix::fakes {

// Fills empty clip and background folders for the demo: two short recorded clips of the demo
// scene (with thumbnails) and two pictures as backgrounds. Folders that already hold a library
// are left as they are.
Result<bool, std::string> seedDemoLibrary(const QString& clipFolder,
                                          const QString& backgroundFolder);

}  // namespace tavorix::fakes
