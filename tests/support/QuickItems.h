#pragma once

#include <QQuickItem>
#include <QString>

namespace tavorix::testing {

// The item of that object name among `item` and its visual descendants (delegates and open
// popups included); none when there is none. For test programs that link Qt Quick.
inline QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

}  // namespace tavorix::testing
