#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tavorix::QtTranslations {

bool install() {
    // Owned by the application, which keeps it for the life of the process.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt_hu" gathers the catalogues of Qt's modules (base, declarative, …).
    if (!translator->load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qt"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace tavorix::QtTranslations
