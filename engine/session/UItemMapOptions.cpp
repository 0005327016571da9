/*
 * Counts items through the source set, giving 0 without one. For the many-to-one map, it keeps the
 * shared destination's position flags in step with the selected item.
 */
#include "engine/session/UItemMapOptions.h"

#include "engine/session/UDestOptions.h"
#include "engine/session/UDestSetOptions.h"
#include "engine/session/USourceSetOptions.h"

namespace velmora {

int TItemMapOptions::GetItemCount() const {
    return SourceSet ? SourceSet->GetItemCount() : 0;
}

void TNTo1ItemMapOptions::SelectItem(int index) {
    if (SourceSet) SourceSet->SelectItem(index);
    if (!DestSet) return;
    DestSet->SelectItem(index);
    if (TDestOptions* dest = DestSet->GetCurrentDestOptions()) {
        dest->IsNTo1 = true;
        // Example: with 3 items, index 0 sets IsFirst and index 2 sets IsLast. With a single item,
        // both flags are true.
        dest->IsFirst = index == 0;
        dest->IsLast = index == GetItemCount() - 1;
    }
}

}  // namespace velmora
