/*
 * Defines the shared list pointer; QPointer empties when that list is destroyed.
 */
#include "browse/HookedList.h"

#include "browse/VirtualRowList.h"

namespace FormsModule {

QPointer<VirtualRowList> HookedList;

} // namespace FormsModule
