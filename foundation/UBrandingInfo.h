#pragma once
// The branding record: product and company texts of one of three built-in brands. The one record of the
// program is created before main runs, never freed, and reached through GetBrandingInfo.

#include <cstdint>
#include <string>

#include "foundation/UIBrandingInfo.h"
#include "foundation/UServiceTypes.h"

// Answers the slots of IAdapterLevelService with the owner's TService operations.
template <class TOwner>
class TAdapterLevelServiceSlots : public IAdapterLevelService {
 public:
  TObject* GetScope() override { return Owner().TService::GetScope(); }
  TObject* GetScope(TServiceSlot) override { return Owner().TService::GetScope(); }
  void SetScope(const IRef<IScope>& AScope) override { Owner().TService::SetScope(AScope); }
  // Virtual in TService: an override in the owner is reached.
  void InitService(const IRef<IScope>& AScope) override { Owner().InitService(AScope); }

 protected:
  ~TAdapterLevelServiceSlots() = default;

 private:
  TOwner& Owner() { return static_cast<TOwner&>(*this); }
};

class TBrandingInfo : public TService, public IBrandingInfo, public TAdapterLevelServiceSlots<TBrandingInfo> {
 public:
  using TService::GetScope;
  using TService::InitService;
  using TService::SetScope;

  HResult QueryInterface(const TGUID& AIID, void** AObj) override {
    return TService::QueryInterface(AIID, AObj);
  }
  std::int32_t _AddRef() override { return TService::_AddRef(); }
  std::int32_t _Release() override { return TService::_Release(); }

  std::int32_t GetTyp() override;
  std::string GetDisplayText() override;
  std::string GetRawName() override;
  std::string GetFirma() override;
  std::string GetStr() override;
  std::string GetPlzOrt() override;
  std::string GetTel() override;
  std::string GetFax() override;
  std::string GetWeb() override;
  std::string GetMail() override;
  std::string GetRegName() override;
  std::string GetProdukt() override;
  std::string GetMoFrVormittag() override;
  std::string GetMoFrNachmittag() override;
  std::string GetSamstag() override;
  std::string GetMajorVersion() override;
  std::string GetColor() override;
  std::string GetSkinName() override;
  std::string GetAbbreviation() override;
  void SetTyp(std::int32_t ATyp) override;
  void SetDisplayText(const std::string& AValue) override;
  void SetRawName(const std::string& AValue) override;
  void SetFirma(const std::string& AValue) override;
  void SetStr(const std::string& AValue) override;
  void SetPlzOrt(const std::string& AValue) override;
  void SetTel(const std::string& AValue) override;
  void SetFax(const std::string& AValue) override;
  void SetWeb(const std::string& AValue) override;
  void SetMail(const std::string& AValue) override;
  void SetRegName(const std::string& AValue) override;
  void SetProdukt(const std::string& AValue) override;
  void SetMoFrVormittag(const std::string& AValue) override;
  void SetMoFrNachmittag(const std::string& AValue) override;
  void SetSamstag(const std::string& AValue) override;
  void SetColor(const std::string& AValue) override;
  void SetSkinName(const std::string& AValue) override;
  void SetAbbreviation(const std::string& AValue) override;

  // Holds the brand 0 row.
  TBrandingInfo();
  // Applies the row of the current brand number: 0 and 1 their own, every other number the default row,
  // which leaves colour, skin and abbreviation as they are.
  void SetValues();

  // Read and written directly; no slot in IBrandingInfo.
  std::int32_t IconHandle() const { return FIconHandle; }
  void IconHandle(std::int32_t AValue) { FIconHandle = AValue; }

 protected:
  void* FindInterface(const TGUID& AIID) override;

 private:
  std::int32_t FTyp = 0;
  std::string FDisplayText;
  std::string FRawName;
  std::string FFirma;
  std::string FStr;
  std::string FPlzOrt;
  std::string FTel;
  std::string FFax;
  std::string FWeb;
  std::string FMail;
  std::string FRegName;
  std::string FProdukt;
  std::string FMoFrVormittag;
  std::string FMoFrNachmittag;
  std::string FSamstag;
  std::string FColor;
  std::string FSkinName;
  std::string FAbbreviation;
  std::int32_t FIconHandle = 0;
};

// The program's one branding record, a plain reference that the caller neither owns nor counts.
TBrandingInfo& GetBrandingInfo();
