#include "base/SystemError.h"

#include <cerrno>

namespace tavorix::SystemError {

QString reason(int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
            return QStringLiteral("a fájl vagy a mappa nem létezik");
        case EACCES:
        case EPERM:
            return QStringLiteral("nincs engedély a fájl eléréséhez");
        case ENOSPC:
            return QStringLiteral("nincs elég szabad hely a lemezen");
        case EDQUOT:
            return QStringLiteral("betelt a felhasználónak jutó lemezterület");
        case EROFS:
            return QStringLiteral("a kötet csak olvasható");
        case EIO:
            return QStringLiteral("be- és kimeneti hiba történt");
        case ENOMEM:
            return QStringLiteral("nincs elég memória");
        case EEXIST:
            return QStringLiteral("ezen a néven már van fájl vagy mappa");
        case EISDIR:
            return QStringLiteral("ezen a néven mappa van, nem fájl");
        case ENOTDIR:
            return QStringLiteral("az útvonal egyik tagja nem mappa");
        case ENOTEMPTY:
            return QStringLiteral("a mappa nem üres");
        case EXDEV:
            return QStringLiteral("a fájl nem nevezhető át másik kötetre");
        case ELOOP:
            return QStringLiteral("az útvonalon szimbolikus link van, amelyet a program nem követ");
        case ENAMETOOLONG:
            return QStringLiteral("a fájlnév túl hosszú");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("túl sok fájl van megnyitva");
        case EFBIG:
            return QStringLiteral("a fájl túl nagy");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("a fájlt vagy az eszközt éppen más használja");
        case EAGAIN:
            return QStringLiteral("az erőforrás átmenetileg nem érhető el");
        case EINTR:
            return QStringLiteral("a művelet megszakadt");
        case EINVAL:
            return QStringLiteral("érvénytelen paraméter");
        case ENODEV:
        case ENXIO:
            return QStringLiteral("az eszköz nem található");
        case ENOTSUP:
            return QStringLiteral("a fájlrendszer nem támogatja ezt a műveletet");
        case ENOSYS:
            return QStringLiteral("a rendszer nem támogatja ezt a műveletet");
        case ETIMEDOUT:
            return QStringLiteral("lejárt a várakozási idő");
        case EBADF:
            return QStringLiteral("érvénytelen fájlleíró");
        case EPIPE:
            return QStringLiteral("megszakadt a kapcsolat a fogadó féllel");
        case ESTALE:
            return QStringLiteral("a hálózati fájl már nem érhető el");
        case ECANCELED:
            return QStringLiteral("a műveletet visszavonták");
        default:
            return QStringLiteral("ismeretlen rendszerhiba (hibakód: %1)").arg(errorNumber);
    }
}

QString sentence(int errorNumber) {
    return asSentence(reason(errorNumber));
}

QString asSentence(const QString& phrase) {
    if (phrase.isEmpty())
        return phrase;
    return phrase.front().toUpper() + phrase.mid(1) + QLatin1Char('.');
}

}  // namespace tavorix::SystemError
