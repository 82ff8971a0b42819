#include "foundation/UBrandingInfo.h"

#include "foundation/UFileHelper.h"
#include "foundation/UVersionHelper.h"

namespace {

// The company's data, the same for every brand.
constexpr const char* kRegName = "Tarnwick software GmbH";
constexpr const char* kFirma = "Tarn:wick software GmbH";
constexpr const char* kStr = "Lindenallee 14";
constexpr const char* kPlzOrt = "28195 Bremen";
constexpr const char* kTel = "+49 421 55710-0";
constexpr const char* kFax = "+49 421 55710-99";
constexpr const char* kWeb = "www.tarnwick.de";
constexpr const char* kMail = "info@tarnwick.de";
constexpr const char* kMoFrVormittag = "09:00-13:00";
constexpr const char* kMoFrNachmittag = "14:00-17:00";

struct TBrandRow {
  const char* DisplayText;
  const char* Color;  // nullptr: the row leaves colour, skin and abbreviation alone
  const char* SkinName;
  const char* Abbreviation;
};

constexpr TBrandRow kBrand0{"brisolo", "$000000FF", "RazOffice2013LightGray", "BRISOLO"};
constexpr TBrandRow kBrand1{"vantrel", "$0024BD8A", "dxVantrel", "VANTREL"};
constexpr TBrandRow kDefaultBrand{"FenKestrel Zeiterfassung", nullptr, nullptr, nullptr};

// Created during static initialisation, before main runs, and never freed; also reachable from another
// unit's static initialisation.
TBrandingInfo* Instance() {
  static TBrandingInfo* const instance = new TBrandingInfo();
  return instance;
}

[[maybe_unused]] TBrandingInfo* const GBrandingInfo = Instance();

}  // namespace

TBrandingInfo& GetBrandingInfo() { return *Instance(); }

TBrandingInfo::TBrandingInfo() {
  FTyp = 0;
  SetValues();
}

void TBrandingInfo::SetValues() {
  const TBrandRow& row = FTyp == 0 ? kBrand0 : FTyp == 1 ? kBrand1 : kDefaultBrand;
  FDisplayText = row.DisplayText;
  FRawName = std::string(row.DisplayText) + " ";
  FRegName = kRegName;
  FProdukt = "\\" + std::string(row.DisplayText) + "\\";
  FFirma = kFirma;
  FStr = kStr;
  FPlzOrt = kPlzOrt;
  FTel = kTel;
  FFax = kFax;
  FWeb = kWeb;
  FMail = kMail;
  FMoFrVormittag = kMoFrVormittag;
  FMoFrNachmittag = kMoFrNachmittag;
  FSamstag.clear();
  if (!row.Color) return;
  FColor = row.Color;
  FSkinName = row.SkinName;
  FAbbreviation = row.Abbreviation;
}

std::string TBrandingInfo::GetMajorVersion() {
  return "V" + TVersionHelper::GetMajorVersion(TFileHelper::GetApplicationVersion(false));
}

void* TBrandingInfo::FindInterface(const TGUID& AIID) {
  if (AIID == IID_IAdapterLevelService) return static_cast<IAdapterLevelService*>(this);
  return TService::FindInterface(AIID);
}

std::int32_t TBrandingInfo::GetTyp() { return FTyp; }

std::string TBrandingInfo::GetDisplayText() { return FDisplayText; }

std::string TBrandingInfo::GetRawName() { return FRawName; }

std::string TBrandingInfo::GetFirma() { return FFirma; }

std::string TBrandingInfo::GetStr() { return FStr; }

std::string TBrandingInfo::GetPlzOrt() { return FPlzOrt; }

std::string TBrandingInfo::GetTel() { return FTel; }

std::string TBrandingInfo::GetFax() { return FFax; }

std::string TBrandingInfo::GetWeb() { return FWeb; }

std::string TBrandingInfo::GetMail() { return FMail; }

std::string TBrandingInfo::GetRegName() { return FRegName; }

std::string TBrandingInfo::GetProdukt() { return FProdukt; }

std::string TBrandingInfo::GetMoFrVormittag() { return FMoFrVormittag; }

std::string TBrandingInfo::GetMoFrNachmittag() { return FMoFrNachmittag; }

std::string TBrandingInfo::GetSamstag() { return FSamstag; }

std::string TBrandingInfo::GetColor() { return FColor; }

std::string TBrandingInfo::GetSkinName() { return FSkinName; }

std::string TBrandingInfo::GetAbbreviation() { return FAbbreviation; }

void TBrandingInfo::SetTyp(std::int32_t ATyp) { FTyp = ATyp; }

void TBrandingInfo::SetDisplayText(const std::string& AValue) { FDisplayText = AValue; }

void TBrandingInfo::SetRawName(const std::string& AValue) { FRawName = AValue; }

void TBrandingInfo::SetFirma(const std::string& AValue) { FFirma = AValue; }

void TBrandingInfo::SetStr(const std::string& AValue) { FStr = AValue; }

void TBrandingInfo::SetPlzOrt(const std::string& AValue) { FPlzOrt = AValue; }

void TBrandingInfo::SetTel(const std::string& AValue) { FTel = AValue; }

void TBrandingInfo::SetFax(const std::string& AValue) { FFax = AValue; }

void TBrandingInfo::SetWeb(const std::string& AValue) { FWeb = AValue; }

void TBrandingInfo::SetMail(const std::string& AValue) { FMail = AValue; }

void TBrandingInfo::SetRegName(const std::string& AValue) { FRegName = AValue; }

void TBrandingInfo::SetProdukt(const std::string& AValue) { FProdukt = AValue; }

void TBrandingInfo::SetMoFrVormittag(const std::string& AValue) { FMoFrVormittag = AValue; }

void TBrandingInfo::SetMoFrNachmittag(const std::string& AValue) { FMoFrNachmittag = AValue; }

void TBrandingInfo::SetSamstag(const std::string& AValue) { FSamstag = AValue; }

void TBrandingInfo::SetColor(const std::string& AValue) { FColor = AValue; }

void TBrandingInfo::SetSkinName(const std::string& AValue) { FSkinName = AValue; }

void TBrandingInfo::SetAbbreviation(const std::string& AValue) { FAbbreviation = AValue; }
