#pragma once
// What every interface class of the stand-in client library shares: the status object, reference
// counting, and the turn of a thrown TFirebirdError into the caller's status.

#include <firebird/Interface.h>

#include <atomic>

#include "../FirebirdErrors.h"

namespace standin {

using TCheck = Firebird::CheckStatusWrapper;

class TStatus final : public Firebird::IStatusImpl<TStatus, TCheck> {
 public:
  TStatus() { init(); }
  void dispose() override { delete this; }
  void init() override;
  unsigned getState() const override;
  void setErrors2(unsigned ALength, const intptr_t* AValue) override;
  void setWarnings2(unsigned ALength, const intptr_t* AValue) override;
  void setErrors(const intptr_t* AValue) override;
  void setWarnings(const intptr_t* AValue) override;
  const intptr_t* getErrors() const override;
  const intptr_t* getWarnings() const override;
  Firebird::IStatus* clone() const override;

 private:
  TErrorVector FErrors;
  TErrorVector FWarnings;
};

// Reference counting for an interface implementation: created with one reference, deleted with the last.
template <typename TBase>
class TCounted : public TBase {
 public:
  void addRef() override { ++FReferences; }
  int release() override {
    if (--FReferences == 0) {
      delete this;
      return 0;
    }
    return 1;
  }

 private:
  std::atomic<int> FReferences{1};
};

[[noreturn]] inline void Raise(const TErrorVector& AErrors) { throw TFirebirdError{AErrors}; }
[[noreturn]] void RaiseUnsupported();

// Runs AWork; a TFirebirdError becomes the status and the call answers AOnError.
template <typename TResult, typename TWork>
TResult Guarded(TCheck* AStatus, TResult AOnError, TWork&& AWork) {
  try {
    return AWork();
  } catch (const TFirebirdError& error) {
    AStatus->setErrors(error.Errors.Data());
    return AOnError;
  }
}

template <typename TWork>
void Guarded(TCheck* AStatus, TWork&& AWork) {
  Guarded(AStatus, 0, [&] {
    AWork();
    return 0;
  });
}

// For the calls the backup engine never makes: Firebird's "feature is not supported".
void Unsupported(TCheck* AStatus);

}  // namespace standin
