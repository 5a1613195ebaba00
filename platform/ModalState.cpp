// Whether a modal window or a wait that dispatches events is running, for input that arrives meanwhile.
#include "ModalState.h"

namespace ModalState {

namespace {

// Window-thread state: the modal loops and waits nest on that thread only.
int depth = 0;

}  // namespace

bool Active() { return depth > 0; }

Scope::Scope() { ++depth; }

Scope::~Scope() { --depth; }

}  // namespace ModalState
