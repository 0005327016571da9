/*
 * Reads the time from the injected Clock when one is set, else from NowTick.
 */
#include "engine/report/UProgressMonitor.h"

#include "engine/values/UConvertUtil.h"

namespace velmora {

double TProgressMonitor::Now() const {
    return Clock ? Clock() : NowTick();
}

}  // namespace velmora
