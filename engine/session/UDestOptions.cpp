/*
 * Runs the after-load hook before choosing a writer, so ChooseWriter sees whatever AfterLoad
 * settles.
 */
#include "engine/session/UDestOptions.h"

namespace velmora {

void TDestOptions::PrepareConvert() {
    AfterLoad();
    ChooseWriter();
}

}  // namespace velmora
