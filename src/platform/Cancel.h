#pragma once
// The cancel of the work running on a thread. A conversion makes the flag its caller raises to stop
// it (the engine's cancel) the cancel of the thread it runs on, for as long as it runs; work below
// it that can run long on crafted input looks at the flag and stops soon after it is raised: the
// reading of data through its filters, the interpreter between two operators, drawing, the writing
// of a package. What it leaves unfinished is thrown away with the rest of the cancelled run.
//
// The flag is the thread's own: work on any other thread (the window's, or a thread that encodes
// pictures) has none unless it is handed one, and is never cancelled by it.

#include <atomic>

namespace kx {

class Cancel {
public:
    // While the scope lives, `flag` (null: none) is the cancel of the calling thread; the one before
    // it comes back when the scope ends.
    class Scope {
    public:
        explicit Scope(const std::atomic<bool>* flag);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const std::atomic<bool>* previous_;
    };

    // Whether the work on this thread has been cancelled.
    static bool requested();
    // This thread's flag (null when it has none), for work that looks at it from another thread.
    static const std::atomic<bool>* flag();
};

}  // namespace kx
