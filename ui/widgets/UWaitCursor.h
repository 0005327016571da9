#pragma once
// The wait cursor for the lifetime of a scope, restored however the scope is
// left (an exception included). Nested guards stack.

#include <QApplication>

namespace velmora {

class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace velmora
