#pragma once
// The status vector of the classic API as the stand-in client library fills it: a TFirebirdError thrown
// inside an entry point becomes the caller's vector, whose texts stay valid for the next few failures
// (as Firebird's own client keeps them), and the call answers the error code.

#include <ibase.h>

#include <type_traits>

#include "../FirebirdErrors.h"

namespace standin {

[[noreturn]] inline void Raise(const TErrorVector& AErrors) { throw TFirebirdError{AErrors}; }
// For the calls and the options the backup engine never uses: Firebird's "feature is not supported".
[[noreturn]] void RaiseUnsupported();

// Writes the errors into the caller's vector of ISC_STATUS_LENGTH entries (cut between two entries when
// longer) and answers the error code; a clean vector answers 0.
ISC_STATUS PutStatus(ISC_STATUS* AStatus, const TErrorVector* AErrors);

// Runs AWork; a TFirebirdError becomes the caller's status. Answers the status's error code (0 when the
// work went through), or AWork's own answer when it gives one.
template <typename TWork>
ISC_STATUS Guarded(ISC_STATUS* AStatus, TWork&& AWork) {
  try {
    if constexpr (std::is_void_v<decltype(AWork())>) {
      AWork();
      return PutStatus(AStatus, nullptr);
    } else {
      const ISC_STATUS answer = AWork();
      PutStatus(AStatus, nullptr);
      return answer;
    }
  } catch (const TFirebirdError& error) {
    return PutStatus(AStatus, &error.Errors);
  }
}

}  // namespace standin
