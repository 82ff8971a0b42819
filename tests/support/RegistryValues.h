#pragma once
// A registry that holds nothing but the text values it is given, for the engine's cases that need an
// installation's host, port or folders but test something else (the registry itself is tested against
// the real one). Key paths compare as written but for a closing backslash, names as written; a key
// exists where a value lies in it.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "foundation/UBrandingInfo.h"
#include "foundation/URegistryHelper.h"
#include "platform/Registry.h"

namespace testsupport {

class TRegistryValues {
 public:
  // AKeyPath as the engine names it ("SOFTWARE\..."), without a leading backslash.
  void Set(TRegistryRoot ARoot, const std::string& AKeyPath, const std::string& AName,
           const std::string& AText) {
    (*FValues)[{RootKeyOf(ARoot), KeyOf(AKeyPath), AName}] = AText;
  }

  // Registry objects that read the values as they are when a key is read, also after later Sets.
  TRegistryFactory Factory() const {
    return [values = FValues] { return std::make_unique<TReader>(values); };
  }

 private:
  using TValues = std::map<std::tuple<TRegKey, std::string, std::string>, std::string>;

  static std::string KeyOf(const std::string& APath) {
    return !APath.empty() && APath.back() == '\\' ? APath.substr(0, APath.size() - 1) : APath;
  }

  class TReader final : public IRegistry {
   public:
    explicit TReader(std::shared_ptr<const TValues> AValues) : FValues(std::move(AValues)) {}
    std::int32_t OpenKey(TRegKey AParent, const std::string& ASubKey, std::uint32_t, TRegKey& AKey) override {
      for (const auto& entry : *FValues) {
        if (std::get<0>(entry.first) == AParent && std::get<1>(entry.first) == KeyOf(ASubKey)) {
          FKeys[++FLast] = {AParent, KeyOf(ASubKey)};
          AKey = FLast;
          return kRegSuccess;
        }
      }
      return kRegFileNotFound;
    }
    std::int32_t CreateKey(TRegKey, const std::string&, std::uint32_t, TRegKey&) override {
      return kRegAccessDenied;
    }
    std::int32_t QueryValue(TRegKey AKey, const std::string& AName, std::uint32_t& AType,
                            std::string& AText) override {
      const auto key = FKeys.find(AKey);
      if (key == FKeys.end()) return kRegInvalidHandle;
      const auto value = FValues->find({key->second.first, key->second.second, AName});
      if (value == FValues->end()) return kRegFileNotFound;
      AType = kRegSz;
      AText = value->second;
      return kRegSuccess;
    }
    std::int32_t SetValue(TRegKey, const std::string&, std::uint32_t, const std::string&) override {
      return kRegAccessDenied;
    }
    std::int32_t CloseKey(TRegKey AKey) override {
      return FKeys.erase(AKey) ? kRegSuccess : kRegInvalidHandle;
    }

   private:
    std::shared_ptr<const TValues> FValues;
    std::map<TRegKey, std::pair<TRegKey, std::string>> FKeys;
    TRegKey FLast = 0x100;
  };

  std::shared_ptr<TValues> FValues = std::make_shared<TValues>();
};

// The values of an installation at AProgramFolder (may be empty) whose server is AHost at APort, under the
// product's key of the brand selected now.
inline TRegistryFactory InstallationRegistry(const std::string& AProgramFolder, const std::string& AHost = "",
                                             const std::string& APort = "") {
  const std::string key = "SOFTWARE\\" + GetBrandingInfo().GetRegName() + GetBrandingInfo().GetProdukt();
  TRegistryValues values;
  values.Set(HKLM, key, "Path", AProgramFolder);
  values.Set(HKCU, key, "DBPfad_Dunmere", AHost.empty() ? "" : AHost + ":C:\\Daten\\zeit.fdb");
  values.Set(HKCU, key, "DBPfad_Port", APort);
  return values.Factory();
}

}  // namespace testsupport
