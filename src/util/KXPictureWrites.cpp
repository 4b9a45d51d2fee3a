/*
 * Runs picture writes either on std::async threads or on the caller's thread. Pending writes are
 * kept oldest first in running_, and bytes_ counts the bytes they hold. When add finds the count
 * or byte limit reached, finishOldest blocks on the front future and records any failure in
 * failed_. wait and the destructor drain every pending write, and wait hands over the failures
 * gathered so far.
 */
#include "util/KXPictureWrites.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>

KXPictureWrites::KXPictureWrites(size_t maxRunning, size_t maxBytes) : maxRunning_(maxRunning), maxBytes_(maxBytes) {}

size_t KXPictureWrites::defaultRunning() {
    const unsigned cores = std::thread::hardware_concurrency();
    // With 8 cores this gives min(7, 4) = 4. With one core, or when the count is unknown (0), it
    // gives 0, and every write then runs on the caller's thread.
    return cores > 1 ? std::min<size_t>(cores - 1, 4) : 0;
}

KXPictureWrites::~KXPictureWrites() {
    while (!running_.empty()) finishOldest();
}

int KXPictureWrites::errorOf(const std::function<bool()>& write) {
    // errno is cleared first so that an error left over from earlier work is not blamed on this
    // write. A false return that sets nothing reports EIO, and so does a thrown exception.
    errno = 0;
    try {
        if (write()) return 0;
    } catch (...) {
    }
    return errno != 0 ? errno : EIO;
}

void KXPictureWrites::finishOldest() {
    Running oldest = std::move(running_.front());
    running_.pop_front();
    bytes_ -= oldest.bytes;
    int error = EIO;
    try {
        error = oldest.result.get();
    } catch (...) {
        error = EIO;
    }
    if (error != 0) failed_.push_back({std::move(oldest.path), error});
}

void KXPictureWrites::runHere(const std::string& path, const std::function<bool()>& write) {
    if (const int error = errorOf(write)) failed_.push_back({path, error});
}

void KXPictureWrites::add(const std::string& path, std::function<bool()> write, size_t bytes) {
    if (!write) return;
    if (maxRunning_ == 0) return runHere(path, write);
    while (!running_.empty() && (running_.size() >= maxRunning_ || bytes_ + bytes > maxBytes_)) finishOldest();
    // The loop above has made room. A picture bigger than maxBytes_ on its own still runs once
    // nothing else is pending.
    std::future<int> result;
    try {
        result = std::async(std::launch::async, [write] { return errorOf(write); });
    } catch (const std::system_error&) {
        // No thread to be had: the write runs here.
        return runHere(path, write);
    }
    running_.push_back({path, std::move(result), bytes});
    bytes_ += bytes;
}

std::vector<KXPictureWrites::Failure> KXPictureWrites::wait() {
    while (!running_.empty()) finishOldest();
    std::vector<Failure> failed;
    // Swapping empties failed_, so each failure is reported by exactly one wait.
    failed.swap(failed_);
    return failed;
}
