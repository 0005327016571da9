#pragma once
// While it lives, a long read of an RDF file on the window's thread shows its
// progress and can be stopped: from ShowAfterMs on, a modal dialog says how
// much was read ("Reading <file>: 131072 statements"), and its "Stop" ends
// the read with TLoadStopped at the next report. The window's events are
// processed at each report, so the page keeps painting.

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <memory>
#include <string>

#include "rdf/loaders/URdfLoader.h"

class QWidget;

namespace velmora {

class TLoadProgress {
public:
    TLoadProgress(QWidget* parent, std::string fileName);
    ~TLoadProgress();
    TLoadProgress(const TLoadProgress&) = delete;
    TLoadProgress& operator=(const TLoadProgress&) = delete;

    // How long a read runs before the dialog shows.
    static inline int ShowAfterMs = 500;

private:
    void Told(std::int64_t count, const char* what);

    QWidget* parent_;
    std::string fileName_;
    QElapsedTimer started_;
    QPointer<QProgressDialog> dialog_;
    TLoadProgressHook hook_;  // last: it goes first
};

}  // namespace velmora
