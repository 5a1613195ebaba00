// Whether a modal window or a wait that dispatches events is running, for input that arrives meanwhile.
#pragma once

namespace ModalState {

// True while any Scope lives.
bool Active();

// Marks a modal window or an event-dispatching wait for its lifetime.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

}  // namespace ModalState
