/*
 * Returns Clock's value when one is set, otherwise the NowTick reading.
 */
#include "engine/UProgressMonitor.h"

#include "engine/UConvertUtil.h"

namespace velmora {

double TProgressMonitor::Now() const {
    return Clock ? Clock() : NowTick();
}

}  // namespace velmora
