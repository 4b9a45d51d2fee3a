// KXDocuvane: converts one PDF from the command line. The engine reports on the main thread, so the
// main run loop turns until the conversion has ended; the exit status is 0 on success, 1 on failure
// and 3 when some of the requested pages failed. The exporter table is installed first: the engine
// converts only to the keys it holds.
//
// SIGINT and SIGTERM cancel the conversion as the engine cancels (soon, wherever its work is); the
// end report then removes the output written so far, and the process ends by the same signal, as
// its caller expects of a program that was interrupted. SIGPIPE is ignored: a closed standard
// output does not end the conversion.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/cli/KXDocuvaneCLI.h"
#include "exporters/ExporterTable.h"
#include "platform/Dispatch.h"

namespace {

std::atomic<int> gInterruption{0};

// Waits for the signals on a thread of its own (blocked everywhere else, so no thread is cut short
// in the middle of its work) and cancels from there: a main thread busy with the reports of
// thousands of pages (or blocked writing them) would take the cancel only after all of them.
void watchSignals(sigset_t signals, KXDocuvaneCLI* cli) {
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) continue;
        gInterruption.store(signal);
        cli->leftButtonPress();
        kx::RunLoop::main().post([] {});  // the main thread looks at the interruption
    }
}

// How long a cancelled conversion may go on before the process ends without it: the cancel ends
// a conversion within a few tenths of a second wherever its work is, but for a decoder that
// looks at nothing while it runs.
constexpr std::chrono::milliseconds kCancelGrace{1000};

}  // namespace

int main(int argc, char** argv) {
    // Before any other thread starts: the threads made later keep these signals blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A standard output closed early (a pipe into a program that has read enough) ends nothing: what
    // is written to it is lost, the conversion goes on and its status is the conversion's.
    ::signal(SIGPIPE, SIG_IGN);

    kx::installExporters();
    KXDocuvaneCLI cli;
    std::thread(watchSignals, signals, &cli).detach();

    cli.runMain(argc, argv);
    // A signal that came before the conversion started cancels it now.
    if (gInterruption.load()) cli.leftButtonPress();
    const auto converting = [&] { return cli.docuvane().isConverting(); };
    kx::RunLoop::main().runUntil([&] { return !converting() || gInterruption.load() != 0; });
    if (converting()) {
        kx::RunLoop::main().runUntil([&] { return !converting(); }, kCancelGrace);
        if (converting()) cli.abandonCancelledConversion();
    }
    if (const int signal = gInterruption.load()) {
        // The output is gone by now; end as the signal would have ended the process.
        std::fflush(nullptr);
        ::signal(signal, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        raise(signal);
    }
    return cli.pdfResult();
}
