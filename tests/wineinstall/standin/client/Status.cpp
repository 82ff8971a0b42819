#include "Status.h"

#include <vector>

namespace standin {

namespace {

TErrorVector CopyOf(unsigned ALength, const intptr_t* AValue) {
  std::vector<intptr_t> terminated(AValue, AValue + ALength);
  terminated.push_back(isc_arg_end);
  return TErrorVector::Copy(terminated.data());
}

// A clean vector reads as Firebird's: no error code.
TErrorVector Clean() { return TErrorVector().Gds(0); }

TErrorVector CopyOrClean(const intptr_t* AValue) {
  if (AValue == nullptr || AValue[0] == isc_arg_end) return Clean();
  return TErrorVector::Copy(AValue);
}

}  // namespace

void TStatus::init() {
  FErrors = Clean();
  FWarnings = Clean();
}

unsigned TStatus::getState() const {
  unsigned state = 0;
  if (FErrors.Data()[1] != 0) state |= STATE_ERRORS;
  if (FWarnings.Data()[1] != 0) state |= STATE_WARNINGS;
  return state;
}

void TStatus::setErrors2(unsigned ALength, const intptr_t* AValue) {
  FErrors = ALength == 0 ? Clean() : CopyOf(ALength, AValue);
}

void TStatus::setWarnings2(unsigned ALength, const intptr_t* AValue) {
  FWarnings = ALength == 0 ? Clean() : CopyOf(ALength, AValue);
}

void TStatus::setErrors(const intptr_t* AValue) { FErrors = CopyOrClean(AValue); }

void TStatus::setWarnings(const intptr_t* AValue) { FWarnings = CopyOrClean(AValue); }

const intptr_t* TStatus::getErrors() const { return FErrors.Data(); }

const intptr_t* TStatus::getWarnings() const { return FWarnings.Data(); }

Firebird::IStatus* TStatus::clone() const {
  auto* copy = new TStatus;
  copy->FErrors = FErrors;
  copy->FWarnings = FWarnings;
  return copy;
}

void RaiseUnsupported() { Raise(TErrorVector().Gds(isc_wish_list)); }

void Unsupported(TCheck* AStatus) { AStatus->setErrors(TErrorVector().Gds(isc_wish_list).Data()); }

}  // namespace standin
