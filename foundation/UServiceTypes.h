#pragma once
// Reference-counted interfaces for services that belong to a scope, the service base class, and the
// scope class with its one class-wide default scope.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Interface identifier, compared by value.
struct TGUID {
  std::uint32_t D1;
  std::uint16_t D2;
  std::uint16_t D3;
  std::uint8_t D4[8];
  friend bool operator==(const TGUID& a, const TGUID& b) {
    if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.D4[i] != b.D4[i]) return false;
    return true;
  }
};

// Named apart from the Windows type so that both may be seen in one file.
using HResult = std::int32_t;
constexpr HResult S_OK_RESULT = 0;
constexpr HResult E_NOINTERFACE_RESULT = static_cast<HResult>(0x80004002u);

constexpr TGUID IID_IInterface{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr TGUID IID_IScopedObject{0x497009B0, 0x1A25, 0x4203, {0xA5, 0x25, 0x14, 0xC6, 0xDE, 0xC9, 0xEB, 0x19}};
constexpr TGUID IID_IService{0x9DA3361B, 0xBEDF, 0x4739, {0x8D, 0xC2, 0xE7, 0xC0, 0x63, 0x7E, 0xAC, 0xD6}};
constexpr TGUID IID_IAdapterLevelService{
    0xD833EC7F, 0xCB7F, 0x4EBE, {0xBA, 0xAE, 0x51, 0xD0, 0x0C, 0x8F, 0x05, 0xD8}};
constexpr TGUID IID_IScope{0xC1C7C110, 0x9C0E, 0x41A9, {0x8B, 0x75, 0xFA, 0xA0, 0xCC, 0xD6, 0x4B, 0xD6}};
constexpr TGUID IID_IScopeConsumer{0x096FA9B2, 0x6FD2, 0x4490, {0x8B, 0xCA, 0xA5, 0x35, 0x4F, 0xBF, 0x44, 0xBD}};
// Asked of an interface to learn the object behind it; only objects of this program answer it.
constexpr TGUID IID_ObjectCast{0xCEDF24DE, 0x80A4, 0x447D, {0x8C, 0x75, 0xEB, 0x87, 0x1D, 0xC1, 0x21, 0xFD}};

// Root of the program's object classes.
class TObject {
 public:
  virtual ~TObject() = default;
};

class IInterface {
 public:
  virtual HResult QueryInterface(const TGUID& AIID, void** AObj) = 0;
  virtual std::int32_t _AddRef() = 0;
  virtual std::int32_t _Release() = 0;

 protected:
  ~IInterface() = default;  // released through _Release, never deleted through the interface
};

// A counted interface reference: adds a reference when it takes one, releases it when it lets go.
template <class T>
class IRef {
 public:
  IRef() = default;
  IRef(std::nullptr_t) {}
  explicit IRef(T* AIntf) : FIntf(AIntf) {
    if (FIntf) FIntf->_AddRef();
  }
  IRef(const IRef& other) : IRef(other.FIntf) {}
  IRef(IRef&& other) noexcept : FIntf(std::exchange(other.FIntf, nullptr)) {}
  IRef& operator=(const IRef& other) {
    // The new reference is counted before the old one is released.
    T* old = FIntf;
    FIntf = other.FIntf;
    if (FIntf) FIntf->_AddRef();
    if (old) old->_Release();
    return *this;
  }
  IRef& operator=(IRef&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(FIntf, std::exchange(other.FIntf, nullptr));
      if (old) old->_Release();
    }
    return *this;
  }
  ~IRef() {
    if (FIntf) FIntf->_Release();
  }
  T* get() const { return FIntf; }
  T* operator->() const { return FIntf; }
  explicit operator bool() const { return FIntf != nullptr; }

 private:
  T* FIntf = nullptr;
};

// Asks AIntf for AIID; the answer is a counted reference, empty when the interface is not supported.
template <class T, class U>
IRef<T> Supports(U* AIntf, const TGUID& AIID) {
  void* p = nullptr;
  if (!AIntf || AIntf->QueryInterface(AIID, &p) != S_OK_RESULT || !p) return IRef<T>();
  IRef<T> result(static_cast<T*>(p));
  static_cast<T*>(p)->_Release();  // the query counted once already
  return result;
}

// The object behind an interface when it is one of this program's objects, else nullptr.
TObject* ObjectOf(IInterface* AIntf);

class IScopeConsumer;

class IScopedObject : public IInterface {
 public:
  virtual TObject* GetScope() = 0;

 protected:
  ~IScopedObject() = default;
};

// Tag that gives the service's own GetScope a slot of its own after the one it inherits.
struct TServiceSlot {};

class IService : public IScopedObject {
 public:
  using IScopedObject::GetScope;
  virtual TObject* GetScope(TServiceSlot) = 0;
  virtual void SetScope(const IRef<class IScope>& AScope) = 0;
  virtual void InitService(const IRef<class IScope>& AScope) = 0;

 protected:
  ~IService() = default;
};

class IAdapterLevelService : public IService {
 protected:
  ~IAdapterLevelService() = default;
};

class IScope : public IInterface {
 public:
  virtual void RegisterDependentService(const IRef<IScopeConsumer>& AConsumer) = 0;
  virtual bool IsScopeFor(const void* APTypeInfo) = 0;

 protected:
  ~IScope() = default;
};

class IScopeConsumer : public IInterface {
 public:
  // Told when the scope it depends on goes away; nothing in this program calls it yet.
  virtual void ScopeReleased(IScope* AScope) = 0;

 protected:
  ~IScopeConsumer() = default;
};

// Counts interface references atomically and frees itself at the last release. The count is zero
// after construction; an object held only through plain pointers is never counted or freed that way.
class TInterfacedObject : public TObject {
 public:
  std::int32_t RefCount() const { return FRefCount.load(); }

 protected:
  std::int32_t AddRefImpl() { return ++FRefCount; }
  std::int32_t ReleaseImpl() {
    const std::int32_t count = --FRefCount;
    if (count == 0) delete this;
    return count;
  }

 private:
  std::atomic<std::int32_t> FRefCount{0};
};

class TService : public TInterfacedObject, public IService {
 public:
  TService();

  HResult QueryInterface(const TGUID& AIID, void** AObj) override;
  std::int32_t _AddRef() override { return AddRefImpl(); }
  std::int32_t _Release() override { return ReleaseImpl(); }

  TObject* GetScope() final;
  TObject* GetScope(TServiceSlot) final { return GetScope(); }
  void SetScope(const IRef<IScope>& AScope) final;
  void InitService(const IRef<IScope>& AScope) override;

 protected:
  // The interfaces this object answers for; descendants add theirs and fall back to this one.
  virtual void* FindInterface(const TGUID& AIID);

 private:
  IRef<IScope> FScope;
};

using TConsumerList = std::vector<IRef<IScopeConsumer>>;

// A scope answers its interface without counting: nothing a reference does can free it.
class TScope : public TObject, public IScope {
 public:
  TScope() = default;

  HResult QueryInterface(const TGUID& AIID, void** AObj) override;
  std::int32_t _AddRef() override { return -1; }
  std::int32_t _Release() override { return -1; }

  void RegisterDependentService(const IRef<IScopeConsumer>& AConsumer) final;
  bool IsScopeFor(const void* APTypeInfo) override;

  std::shared_ptr<TConsumerList> ConsumerList();

  // The class-wide default scope, created on first use and never freed.
  static IRef<IScope> ClassScope();

 private:
  std::shared_ptr<TConsumerList> FDependingServicesList;
};

IRef<IScope> DefaultScope();
