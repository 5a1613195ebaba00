// Message boxes, input boxes and file dialogs behind one interface that tests replace with answers.
#include "Prompts.h"

#include <QStringList>
#include <algorithm>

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

// The former pointer is read before Install overwrites it, so nested scopes put each other back in
// reverse order.
ScopedPrompts::ScopedPrompts(Prompts& prompts) : former_(Installed()) { Prompts::Install(&prompts); }

ScopedPrompts::~ScopedPrompts() { Prompts::Install(former_); }

QString FileDialogRequest::FilterExtension(int index) const {
    const QStringList parts = Filter.split(u'|');
    // Pair n keeps its pattern at part 2n-1: in "Voice|*.vos|All|*.*", index 1 reads "*.vos" and
    // gives ".vos", while index 2 reads "*.*" and gives nothing because ".*" holds a star.
    const QString pattern = parts.value(2 * index - 1);
    if (index < 1 || !pattern.startsWith(QStringLiteral("*.")) || pattern.size() < 3) return {};
    const QString extension = pattern.mid(1);
    if (extension.contains(u'*') || extension.contains(u'?') || extension.contains(u';')) return {};
    return extension;
}

QString FileDialogRequest::WithFilterExtension(const QString& path, int index) const {
    if (!AddFilterExtension || kind != Kind::Save || path.isEmpty()) return path;
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // Only a dot after the last slash or backslash counts, so "a.dir/take" gains the extension
    // while "take.wav" is kept.
    if (path.indexOf(u'.', slash + 1) >= 0) return path;
    return path + FilterExtension(index);
}
