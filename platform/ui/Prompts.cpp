// Message boxes, input boxes and file dialogs behind one interface that tests replace with answers.
#include "Prompts.h"

#include "QtPrompts.h"

namespace {

Prompts*& Installed() {
    static Prompts* installed = nullptr;
    return installed;
}

}  // namespace

Prompts& Prompts::Current() {
    if (Installed()) return *Installed();
    static QtPrompts real;
    return real;
}

void Prompts::Install(Prompts* prompts) { Installed() = prompts; }

ScopedPrompts::ScopedPrompts(Prompts& prompts) : former_(Installed()) { Prompts::Install(&prompts); }

ScopedPrompts::~ScopedPrompts() { Prompts::Install(former_); }
