// Trapping run-time errors for command handlers, with a replaceable message sink.
#include "ErrorTrap.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "GlobalSettings.h"
#include "RuntimeError.h"

namespace {

void StderrSink(const QString& text, const QString& title) {
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

ErrorTrap::MessageSink& Sink() {
    static ErrorTrap::MessageSink sink = StderrSink;
    return sink;
}

}  // namespace

namespace ErrorTrap {

void SetMessageSink(MessageSink sink) { Sink() = sink ? std::move(sink) : MessageSink(StderrSink); }

void ShowError(const QString& text, const QString& title) { Sink()(text, title); }

QString CurrentDescription() {
    try {
        throw;
    } catch (const RuntimeError& e) {
        return e.Description();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return RuntimeError::StandardText(0);
    }
}

}  // namespace ErrorTrap

namespace {

// DebugMode leaves errors untrapped; here that means the program ends with the error text.
void EndUnlessTrapping(const QString& text) {
    if (!GlobalSettings::App().DebugMode) return;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::exit(EXIT_FAILURE);
}

// Runs body; on any exception hands its description to failed and returns false.
bool RunCatching(const std::function<void()>& body, const std::function<void(const QString&)>& failed) {
    try {
        body();
        return true;
    } catch (...) {
        failed(ErrorTrap::CurrentDescription());
        return false;
    }
}

}  // namespace

bool TrapErrors(const std::function<void()>& body, const QString& title) {
    return RunCatching(body, [&title](const QString& text) {
        EndUnlessTrapping(text);
        ErrorTrap::ShowError(text, title);
    });
}

bool IgnoreErrors(const std::function<void()>& body) { return RunCatching(body, EndUnlessTrapping); }

bool SkipErrors(const std::function<void()>& body) {
    return RunCatching(body, [](const QString&) {});
}
