#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/UServiceTypes.h"

namespace {

// A service that tells when it is freed and records which InitService ran.
class TTracedService : public TService {
 public:
  explicit TTracedService(bool* freed, std::string* initLog = nullptr) : FFreed(freed), FInitLog(initLog) {}
  ~TTracedService() override { *FFreed = true; }
  void InitService(const IRef<IScope>& AScope) override {
    if (FInitLog) *FInitLog += "override;";
    TService::InitService(AScope);
  }

 private:
  bool* FFreed;
  std::string* FInitLog;
};

// A scope of this program that is not a TScope, and counts its references.
class TCountingScope : public TObject, public IScope {
 public:
  HResult QueryInterface(const TGUID& AIID, void** AObj) override {
    if (AIID == IID_ObjectCast) {
      *AObj = static_cast<TObject*>(this);
      return S_OK_RESULT;
    }
    if (AIID == IID_IScope || AIID == IID_IInterface) {
      *AObj = static_cast<IScope*>(this);
      ++count;
      return S_OK_RESULT;
    }
    *AObj = nullptr;
    return E_NOINTERFACE_RESULT;
  }
  std::int32_t _AddRef() override { return ++count; }
  std::int32_t _Release() override {
    log.push_back(count);
    return --count;
  }
  void RegisterDependentService(const IRef<IScopeConsumer>&) override {}
  bool IsScopeFor(const void*) override { return false; }
  std::int32_t count = 0;
  std::vector<std::int32_t> log;  // the count seen by each release
};

// An IScope that is not backed by an object of this program.
class TForeignScope : public IScope {
 public:
  HResult QueryInterface(const TGUID& AIID, void** AObj) override {
    *AObj = AIID == IID_IScope ? static_cast<IScope*>(this) : nullptr;
    return *AObj ? S_OK_RESULT : E_NOINTERFACE_RESULT;
  }
  std::int32_t _AddRef() override { return 1; }
  std::int32_t _Release() override { return 1; }
  void RegisterDependentService(const IRef<IScopeConsumer>&) override {}
  bool IsScopeFor(const void*) override { return false; }
  virtual ~TForeignScope() = default;
};

class TConsumer : public TObject, public IScopeConsumer {
 public:
  HResult QueryInterface(const TGUID&, void** AObj) override {
    *AObj = nullptr;
    return E_NOINTERFACE_RESULT;
  }
  std::int32_t _AddRef() override { return ++count; }
  std::int32_t _Release() override { return --count; }
  void ScopeReleased(IScope*) override {}
  std::int32_t count = 0;
};

TObject* DefaultScopeObject() { return ObjectOf(DefaultScope().get()); }

TEST(ServiceTypes, ServiceIsCountedOnlyThroughInterfacesAndFreedAtTheLastRelease) {
  bool freed = false;
  auto* service = new TTracedService(&freed);
  EXPECT_EQ(service->RefCount(), 0);
  {
    IRef<IService> a(service);
    IRef<IService> b = a;
    EXPECT_EQ(service->RefCount(), 2);
  }
  EXPECT_TRUE(freed);

  bool plainFreed = false;
  TTracedService plain(&plainFreed);  // held by value: never counted, never freed by a release
  EXPECT_EQ(plain.RefCount(), 0);
  EXPECT_EQ(plain.GetScope(), DefaultScopeObject());
  EXPECT_FALSE(plainFreed);
}

TEST(ServiceTypes, ServiceAnswersItsOwnInterfacesOnly) {
  bool freed = false;
  IRef<IService> service(new TTracedService(&freed));
  struct {
    const TGUID* iid;
    bool answered;
  } cases[] = {{&IID_IService, true},
               {&IID_IInterface, true},
               {&IID_IScopedObject, false},
               {&IID_IAdapterLevelService, false},
               {&IID_IScope, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<bool>(Supports<IInterface>(service.get(), *c.iid)), c.answered);
  }
  EXPECT_EQ(static_cast<TService*>(service.get())->RefCount(), 1);  // the queries released what they took
}

TEST(ServiceTypes, ScopeOfAServiceWithoutItsOwnIsTheClassWideScope) {
  bool f1 = false, f2 = false;
  TTracedService a(&f1), b(&f2);
  TObject* scope = a.GetScope();
  ASSERT_NE(scope, nullptr);
  EXPECT_NE(dynamic_cast<TScope*>(scope), nullptr);
  EXPECT_EQ(b.GetScope(), scope);
  EXPECT_EQ(a.GetScope(TServiceSlot{}), scope);  // both GetScope slots answer the same
  EXPECT_EQ(a.GetScope(), scope);
}

TEST(ServiceTypes, SetScopeCountsTheNewScopeBeforeReleasingAndEmptyRestoresTheDefault) {
  bool freed = false;
  TTracedService service(&freed);
  TCountingScope own;
  service.SetScope(IRef<IScope>(&own));
  EXPECT_EQ(service.GetScope(), static_cast<TObject*>(&own));  // any class, returned unchanged
  EXPECT_EQ(own.count, 1);

  const std::size_t before = own.log.size();
  service.SetScope(IRef<IScope>(&own));  // the same scope again
  ASSERT_GT(own.log.size(), before);
  EXPECT_EQ(own.log[before], 3);  // argument, new field reference and old one all held at the first release
  EXPECT_EQ(own.count, 1);

  service.SetScope(IRef<IScope>());
  EXPECT_EQ(own.count, 0);
  EXPECT_EQ(service.GetScope(), DefaultScopeObject());
}

TEST(ServiceTypes, ScopeNotBackedByAnObjectOfTheProgramGivesNoObject) {
  bool freed = false;
  TTracedService service(&freed);
  TForeignScope foreign;
  service.SetScope(IRef<IScope>(&foreign));
  EXPECT_EQ(service.GetScope(), nullptr);
}

TEST(ServiceTypes, InitServiceThroughTheInterfaceRunsTheOverride) {
  bool freed = false;
  std::string log;
  IRef<IService> service(new TTracedService(&freed, &log));
  TCountingScope own;
  service->InitService(IRef<IScope>(&own));
  EXPECT_EQ(log, "override;");
  EXPECT_EQ(service->GetScope(), static_cast<TObject*>(&own));
  service = IRef<IService>();
  EXPECT_TRUE(freed);
  EXPECT_EQ(own.count, 0);
}

TEST(ServiceTypes, ScopeKeepsEveryRegistrationAndAnswersTrueForAnyType) {
  TScope scope;
  TConsumer consumer;
  IRef<IScope> intf(static_cast<IScope*>(&scope));
  intf->RegisterDependentService(IRef<IScopeConsumer>(&consumer));
  intf->RegisterDependentService(IRef<IScopeConsumer>(&consumer));
  intf->RegisterDependentService(IRef<IScopeConsumer>());
  auto list = scope.ConsumerList();
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].get(), &consumer);
  EXPECT_EQ((*list)[1].get(), &consumer);
  EXPECT_EQ((*list)[2].get(), nullptr);
  EXPECT_EQ(consumer.count, 2);
  EXPECT_EQ(scope.ConsumerList(), list);  // the same list on every read
  EXPECT_TRUE(intf->IsScopeFor(nullptr));
  EXPECT_TRUE(intf->IsScopeFor(&scope));
}

TEST(ServiceTypes, ClassScopeIsNeverCountedOrFreed) {
  IRef<IScope> first = TScope::ClassScope();
  TObject* object = ObjectOf(first.get());
  for (int i = 0; i < 100; ++i) {
    IRef<IScope> more = DefaultScope();
    EXPECT_EQ(more->_AddRef(), -1);
    EXPECT_EQ(more->_Release(), -1);
  }
  first = IRef<IScope>();
  EXPECT_EQ(ObjectOf(DefaultScope().get()), object);
  EXPECT_TRUE(DefaultScope()->IsScopeFor(nullptr));
}

}  // namespace
