#pragma once

namespace tavorix {

// Qt's own texts (the buttons and dialogs that Qt draws) in Hungarian, the program's language,
// from Qt's installed translations (QLibraryInfo::TranslationsPath).
// Thread: the main thread, once the application object exists.
namespace QtTranslations {

// Installs Qt's Hungarian catalogue into the application; false when it is not installed.
bool install();

}  // namespace QtTranslations

}  // namespace tavorix
