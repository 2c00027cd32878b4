#pragma once

#include <QPointer>

class VirtualRowList;

namespace FormsModule {

// The list whose wheel tracing runs (one program-wide); none at start. A list that gets the focus
// asks the holder to stop (RemoveHook) and takes its place; only the lists read or write it.
extern QPointer<VirtualRowList> HookedList;

} // namespace FormsModule
