#include "platform/LeftOut.h"

#include <set>
#include <utility>

namespace kx {
namespace {
// A few kinds of things are ever noted on one page; a crafted page notes the same few again.
constexpr size_t kMostKinds = 64;
thread_local std::vector<LeftOutItem> tLeftOut;
// What noteOnce noted in the record, each under its words.
thread_local std::set<std::pair<std::string, std::uint64_t>> tNotedOnce;
}  // namespace

void LeftOut::note(const std::string& what, std::uint64_t count, std::uint64_t of) {
    if (count == 0) return;
    for (LeftOutItem& item : tLeftOut) {
        if (item.what == what) {
            item.count += count;
            item.of += of;
            return;
        }
    }
    if (tLeftOut.size() < kMostKinds) tLeftOut.push_back({what, count, of});
}

void LeftOut::noteOnce(const std::string& what, std::uint64_t key) {
    if (tNotedOnce.emplace(what, key).second) note(what);
}

bool LeftOut::holds(const std::string& what) {
    for (const LeftOutItem& item : tLeftOut)
        if (item.what == what) return true;
    return false;
}

void LeftOut::begin() {
    tLeftOut.clear();
    tNotedOnce.clear();
}

std::vector<LeftOutItem> LeftOut::take() {
    tNotedOnce.clear();
    return std::exchange(tLeftOut, {});
}

std::string LeftOut::describe(const std::vector<LeftOutItem>& items) {
    std::string line;
    for (const LeftOutItem& item : items) {
        if (!line.empty()) line += "; ";
        line += std::to_string(item.count);
        if (item.of > 0) line += " of " + std::to_string(item.of);
        line += " " + item.what;
    }
    return line;
}

}  // namespace kx
