// One process-wide hook that tests install in place of a user, with a scope that puts the former back.
#pragma once

#include <utility>

template <typename Hook>
struct HookSlot {
    static Hook& Current() {
        static Hook hook;
        return hook;
    }

    class Scoped {
    public:
        explicit Scoped(Hook hook) : former_(std::exchange(Current(), std::move(hook))) {}
        ~Scoped() { Current() = std::move(former_); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        Hook former_;
    };
};
