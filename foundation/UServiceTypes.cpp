#include "foundation/UServiceTypes.h"

#include "foundation/Exceptions.h"

namespace {

// Held without a count: the default scope lives until the process ends.
TScope* GClassScope = nullptr;

}  // namespace

TObject* ObjectOf(IInterface* AIntf) {
  if (!AIntf) return nullptr;
  void* object = nullptr;
  if (AIntf->QueryInterface(IID_ObjectCast, &object) != S_OK_RESULT) return nullptr;
  return static_cast<TObject*>(object);
}

TService::TService() { SetScope(IRef<IScope>()); }

void* TService::FindInterface(const TGUID& AIID) {
  if (AIID == IID_IService || AIID == IID_IInterface) return static_cast<IService*>(this);
  return nullptr;
}

HResult TService::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AIID == IID_ObjectCast) {
    *AObj = static_cast<TObject*>(this);  // not counted: a plain object reference
    return S_OK_RESULT;
  }
  void* found = FindInterface(AIID);
  *AObj = found;
  if (!found) return E_NOINTERFACE_RESULT;
  _AddRef();
  return S_OK_RESULT;
}

TObject* TService::GetScope() {
  if (FScope) return ObjectOf(FScope.get());
  IRef<IScope> scope = DefaultScope();
  return ObjectOf(scope.get());
}

void TService::SetScope(const IRef<IScope>& AScope) { FScope = AScope; }

void TService::InitService(const IRef<IScope>& AScope) { SetScope(AScope); }

HResult TScope::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AIID == IID_ObjectCast) {
    *AObj = static_cast<TObject*>(this);
    return S_OK_RESULT;
  }
  if (AIID == IID_IScope || AIID == IID_IInterface) {
    *AObj = static_cast<IScope*>(this);
    return S_OK_RESULT;
  }
  *AObj = nullptr;
  return E_NOINTERFACE_RESULT;
}

std::shared_ptr<TConsumerList> TScope::ConsumerList() {
  if (!FDependingServicesList) FDependingServicesList = std::make_shared<TConsumerList>();
  return FDependingServicesList;
}

void TScope::RegisterDependentService(const IRef<IScopeConsumer>& AConsumer) {
  ConsumerList()->push_back(AConsumer);
}

bool TScope::IsScopeFor(const void* /*APTypeInfo*/) { return true; }

IRef<IScope> TScope::ClassScope() {
  // Creating the scope is not guarded: a failure there reaches the caller.
  if (!GClassScope) GClassScope = new TScope();
  IRef<IScope> result;
  try {
    result = IRef<IScope>(static_cast<IScope*>(GClassScope));
  } catch (const Exception&) {
    // Handing out the reference failed: the caller gets an empty one, as the service base expects.
  }
  return result;
}

IRef<IScope> DefaultScope() { return TScope::ClassScope(); }
