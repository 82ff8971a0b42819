#include "Status.h"

#include <deque>
#include <mutex>

namespace standin {

namespace {

// The last failures, whose texts the callers' vectors point into, kept as Firebird's client keeps its
// own: in a circle of a few. (A thread-local copy would pin the library in memory for good.)
const TErrorVector& Kept(const TErrorVector& AErrors) {
  static std::mutex mutex;
  static std::deque<TErrorVector> kept;
  std::lock_guard<std::mutex> lock(mutex);
  kept.push_back(AErrors);
  if (kept.size() > 16) kept.pop_front();
  return kept.back();
}

}  // namespace

void RaiseUnsupported() { Raise(TErrorVector().Gds(isc_wish_list)); }

ISC_STATUS PutStatus(ISC_STATUS* AStatus, const TErrorVector* AErrors) {
  if (AStatus == nullptr) return AErrors ? AErrors->Data()[1] : 0;
  if (AErrors == nullptr) {
    AStatus[0] = isc_arg_gds;
    AStatus[1] = 0;
    AStatus[2] = isc_arg_end;
    return 0;
  }
  const ISC_STATUS* from = Kept(*AErrors).Data();
  // Every entry the stand-ins write takes two places: its kind and its value.
  int at = 0;
  while (from[at] != isc_arg_end && at + 2 < ISC_STATUS_LENGTH) {
    AStatus[at] = from[at];
    AStatus[at + 1] = from[at + 1];
    at += 2;
  }
  AStatus[at] = isc_arg_end;
  return AStatus[1];
}

}  // namespace standin
