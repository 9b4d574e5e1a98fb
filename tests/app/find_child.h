#pragma once
// The windows keep their widgets to themselves; the tests find them as Qt Test's users do, by
// the object name each window gives them.
#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <cstdlib>

namespace vorna::test {

// The child of parent named name (at any depth) that is a T. A missing one ends the test
// program with a message naming what was looked for: no test can go on without its widget.
template <class T>
T* child(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr) {
        ADD_FAILURE() << "no " << T::staticMetaObject.className() << " named \"" << name
                      << "\" in the " << parent.metaObject()->className() << " \""
                      << parent.objectName().toStdString() << "\"";
        std::abort();
    }
    return found;
}

}  // namespace vorna::test
