// The branding record's rows, its setters, and the global record as start-up finds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/UBrandingInfo.h"

namespace {

// Read once during static initialisation, before main: the record must already be there.
const std::string GDisplayTextBeforeMain = GetBrandingInfo().GetDisplayText();

struct TTexts {
  std::string DisplayText, RawName, Produkt, Color, SkinName, Abbreviation;
};

TTexts TextsOf(TBrandingInfo& AInfo) {
  return {AInfo.GetDisplayText(), AInfo.GetRawName(),  AInfo.GetProdukt(),
          AInfo.GetColor(),       AInfo.GetSkinName(), AInfo.GetAbbreviation()};
}

void ExpectTexts(TBrandingInfo& AInfo, const TTexts& AExpected) {
  const TTexts got = TextsOf(AInfo);
  EXPECT_EQ(got.DisplayText, AExpected.DisplayText);
  EXPECT_EQ(got.RawName, AExpected.RawName);
  EXPECT_EQ(got.Produkt, AExpected.Produkt);
  EXPECT_EQ(got.Color, AExpected.Color);
  EXPECT_EQ(got.SkinName, AExpected.SkinName);
  EXPECT_EQ(got.Abbreviation, AExpected.Abbreviation);
}

// The texts that every row assigns alike.
void ExpectCompanyTexts(TBrandingInfo& AInfo) {
  EXPECT_EQ(AInfo.GetRegName(), "Tarnwick software GmbH");
  EXPECT_EQ(AInfo.GetFirma(), "Tarn:wick software GmbH");
  EXPECT_EQ(AInfo.GetStr(), "Lindenallee 14");
  EXPECT_EQ(AInfo.GetPlzOrt(), "28195 Bremen");
  EXPECT_EQ(AInfo.GetTel(), "+49 421 55710-0");
  EXPECT_EQ(AInfo.GetFax(), "+49 421 55710-99");
  EXPECT_EQ(AInfo.GetWeb(), "www.tarnwick.de");
  EXPECT_EQ(AInfo.GetMail(), "info@tarnwick.de");
  EXPECT_EQ(AInfo.GetMoFrVormittag(), "09:00-13:00");
  EXPECT_EQ(AInfo.GetMoFrNachmittag(), "14:00-17:00");
  EXPECT_EQ(AInfo.GetSamstag(), "");
}

const TTexts kBrand0{"brisolo", "brisolo ", "\\brisolo\\", "$000000FF", "RazOffice2013LightGray", "BRISOLO"};
const TTexts kBrand1{"vantrel", "vantrel ", "\\vantrel\\", "$0024BD8A", "dxVantrel", "VANTREL"};
const std::string kDefault = "FenKestrel Zeiterfassung";

TEST(BrandingInfo, NewRecordHoldsBrand0) {
  TBrandingInfo info;
  EXPECT_EQ(info.GetTyp(), 0);
  ExpectTexts(info, kBrand0);
  ExpectCompanyTexts(info);
  EXPECT_EQ(info.IconHandle(), 0);
}

TEST(BrandingInfo, RowsChosenByTheBrandNumber) {
  // Each case: the brand numbers applied one after the other on a new record, and the texts at the end.
  const struct {
    std::vector<std::int32_t> typs;
    TTexts texts;
  } cases[] = {
      {{0}, kBrand0},
      {{1}, kBrand1},
      {{1, 0}, kBrand0},
      // The default row leaves colour, skin and abbreviation of the last brand 0 or 1 row.
      {{2},
       {kDefault, kDefault + " ", "\\" + kDefault + "\\", "$000000FF", "RazOffice2013LightGray", "BRISOLO"}},
      {{1, 2}, {kDefault, kDefault + " ", "\\" + kDefault + "\\", "$0024BD8A", "dxVantrel", "VANTREL"}},
      {{-1},
       {kDefault, kDefault + " ", "\\" + kDefault + "\\", "$000000FF", "RazOffice2013LightGray", "BRISOLO"}},
      {{7},
       {kDefault, kDefault + " ", "\\" + kDefault + "\\", "$000000FF", "RazOffice2013LightGray", "BRISOLO"}},
      {{1, -2147483647 - 1},
       {kDefault, kDefault + " ", "\\" + kDefault + "\\", "$0024BD8A", "dxVantrel", "VANTREL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typs));
    TBrandingInfo info;
    for (std::int32_t typ : c.typs) {
      info.SetTyp(typ);
      info.SetValues();
    }
    EXPECT_EQ(info.GetTyp(), c.typs.back());  // SetValues never changes the number
    ExpectTexts(info, c.texts);
    ExpectCompanyTexts(info);
  }
}

TEST(BrandingInfo, SetTypAloneChangesNoText) {
  TBrandingInfo info;
  info.SetTyp(1);
  EXPECT_EQ(info.GetTyp(), 1);
  ExpectTexts(info, kBrand0);
}

TEST(BrandingInfo, SetValuesOverwritesWhatTheRowAssignsOnly) {
  TBrandingInfo info;
  info.SetSamstag("09:00-12:00");
  info.SetRegName("Other GmbH");
  info.SetColor("$00112233");
  info.SetSkinName("Skin");
  info.SetAbbreviation("ABBR");
  info.IconHandle(42);
  info.SetTyp(2);
  info.SetValues();
  EXPECT_EQ(info.GetSamstag(), "");
  EXPECT_EQ(info.GetRegName(), "Tarnwick software GmbH");
  EXPECT_EQ(info.GetColor(), "$00112233");
  EXPECT_EQ(info.GetSkinName(), "Skin");
  EXPECT_EQ(info.GetAbbreviation(), "ABBR");
  EXPECT_EQ(info.IconHandle(), 42);  // writing it touches nothing else, and no row changes it
  info.SetTyp(0);
  info.SetValues();
  EXPECT_EQ(info.GetColor(), "$000000FF");
  EXPECT_EQ(info.IconHandle(), 42);
}

TEST(BrandingInfo, SettersStoreTheirArgumentOnly) {
  TBrandingInfo info;
  using Setter = void (TBrandingInfo::*)(const std::string&);
  using Getter = std::string (TBrandingInfo::*)();
  const struct {
    Setter set;
    Getter get;
  } pairs[] = {
      {&TBrandingInfo::SetDisplayText, &TBrandingInfo::GetDisplayText},
      {&TBrandingInfo::SetRawName, &TBrandingInfo::GetRawName},
      {&TBrandingInfo::SetFirma, &TBrandingInfo::GetFirma},
      {&TBrandingInfo::SetStr, &TBrandingInfo::GetStr},
      {&TBrandingInfo::SetPlzOrt, &TBrandingInfo::GetPlzOrt},
      {&TBrandingInfo::SetTel, &TBrandingInfo::GetTel},
      {&TBrandingInfo::SetFax, &TBrandingInfo::GetFax},
      {&TBrandingInfo::SetWeb, &TBrandingInfo::GetWeb},
      {&TBrandingInfo::SetMail, &TBrandingInfo::GetMail},
      {&TBrandingInfo::SetRegName, &TBrandingInfo::GetRegName},
      {&TBrandingInfo::SetProdukt, &TBrandingInfo::GetProdukt},
      {&TBrandingInfo::SetMoFrVormittag, &TBrandingInfo::GetMoFrVormittag},
      {&TBrandingInfo::SetMoFrNachmittag, &TBrandingInfo::GetMoFrNachmittag},
      {&TBrandingInfo::SetSamstag, &TBrandingInfo::GetSamstag},
      {&TBrandingInfo::SetColor, &TBrandingInfo::GetColor},
      {&TBrandingInfo::SetSkinName, &TBrandingInfo::GetSkinName},
      {&TBrandingInfo::SetAbbreviation, &TBrandingInfo::GetAbbreviation},
  };
  for (std::size_t i = 0; i < std::size(pairs); ++i) {
    const std::string value = "value " + std::to_string(i);
    std::vector<std::string> before;
    for (const auto& p : pairs) before.push_back((info.*p.get)());
    (info.*pairs[i].set)(value);
    for (std::size_t k = 0; k < std::size(pairs); ++k)
      EXPECT_EQ((info.*pairs[k].get)(), k == i ? value : before[k]) << "setter " << i << ", getter " << k;
    EXPECT_EQ(info.GetTyp(), 0);
  }
}

TEST(BrandingInfo, ThroughItsInterfaceAsThroughTheClass) {
  TBrandingInfo info;
  IBrandingInfo& intf = info;
  intf.SetTyp(1);
  EXPECT_EQ(info.GetTyp(), 1);
  info.SetValues();
  EXPECT_EQ(intf.GetDisplayText(), "vantrel");
  EXPECT_EQ(intf.GetMajorVersion(), "V5");
}

TEST(BrandingInfo, MajorVersionComesFromTheProgramsVersionBlock) {
  EXPECT_EQ(GetBrandingInfo().GetMajorVersion(), "V5");
}

TEST(BrandingInfo, AnswersAdapterLevelServiceWithTheServiceOperations) {
  auto* info = new TBrandingInfo();
  IRef<IService> service =
      Supports<IService>(static_cast<IService*>(static_cast<TService*>(info)), IID_IService);
  ASSERT_TRUE(service);
  IRef<IAdapterLevelService> adapter =
      Supports<IAdapterLevelService>(service.get(), IID_IAdapterLevelService);
  ASSERT_TRUE(adapter);
  EXPECT_EQ(info->RefCount(), 2);
  EXPECT_FALSE(Supports<IScopedObject>(service.get(), IID_IScopedObject));

  IRef<IScope> classScope = TScope::ClassScope();
  EXPECT_EQ(adapter->GetScope(), ObjectOf(classScope.get()));
  auto* own = new TScope();
  adapter->InitService(IRef<IScope>(static_cast<IScope*>(own)));
  EXPECT_EQ(info->GetScope(), own);
  EXPECT_EQ(adapter->GetScope(TServiceSlot{}), own);
  adapter->SetScope(IRef<IScope>());
  EXPECT_EQ(service->GetScope(), ObjectOf(classScope.get()));
  adapter = IRef<IAdapterLevelService>();
  service = IRef<IService>();  // the last reference frees the record
  delete own;
}

TEST(GlobalBrandingInfo, CreatedBeforeMainWithBrand0AndNeverCounted) {
  EXPECT_EQ(GDisplayTextBeforeMain, "brisolo");
  TBrandingInfo& info = GetBrandingInfo();
  EXPECT_EQ(&info, &GetBrandingInfo());
  EXPECT_EQ(info.GetTyp(), 0);
  EXPECT_EQ(info.RefCount(), 0);
}

TEST(GlobalBrandingInfo, StartUpSwitchesToTheDefaultBrand) {
  // What the program's main block does before it creates the wizard form.
  GetBrandingInfo().SetTyp(2);
  GetBrandingInfo().SetValues();
  TBrandingInfo& info = GetBrandingInfo();
  EXPECT_EQ(info.GetTyp(), 2);
  EXPECT_EQ(info.GetDisplayText(), "FenKestrel Zeiterfassung");
  EXPECT_EQ(info.GetProdukt(), "\\FenKestrel Zeiterfassung\\");
  EXPECT_EQ(std::string("SOFTWARE\\") + info.GetRegName() + info.GetProdukt(),
            "SOFTWARE\\Tarnwick software GmbH\\FenKestrel Zeiterfassung\\");
  EXPECT_EQ(info.GetAbbreviation(), "BRISOLO");
  EXPECT_EQ(info.GetSkinName(), "RazOffice2013LightGray");
  EXPECT_EQ(info.GetColor(), "$000000FF");
  EXPECT_EQ(info.RefCount(), 0);
}

}  // namespace
