/*
 * Readies destination options for a conversion: finish loading, then choose the writer.
 */
#include "engine/UDestOptions.h"

namespace velmora {

void TDestOptions::PrepareConvert() {
    AfterLoad();
    ChooseWriter();
}

}  // namespace velmora
