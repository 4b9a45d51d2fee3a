/*
 * Scopes swap a thread-local flag pointer in and restore the previous one when destroyed, so
 * nested scopes must end in reverse order.
 */
#include "platform/Cancel.h"

namespace kx {
namespace {
thread_local const std::atomic<bool>* tFlag = nullptr;
}  // namespace

Cancel::Scope::Scope(const std::atomic<bool>* flag) : previous_(tFlag) { tFlag = flag; }

Cancel::Scope::~Scope() { tFlag = previous_; }

bool Cancel::requested() { return tFlag && tFlag->load(std::memory_order_relaxed); }

const std::atomic<bool>* Cancel::flag() { return tFlag; }

}  // namespace kx
