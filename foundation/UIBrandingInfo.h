#pragma once
// The branding record's interface: the texts that name the product and its company. No interface
// identifier: nothing asks for it. After the three operations of IInterface come the 19 getters, then the
// 18 setters, in the same row order.

#include <cstdint>
#include <string>

#include "foundation/UServiceTypes.h"

class IBrandingInfo : public IInterface {
 public:
  virtual std::int32_t GetTyp() = 0;
  virtual std::string GetDisplayText() = 0;
  virtual std::string GetRawName() = 0;
  virtual std::string GetFirma() = 0;
  virtual std::string GetStr() = 0;
  virtual std::string GetPlzOrt() = 0;
  virtual std::string GetTel() = 0;
  virtual std::string GetFax() = 0;
  virtual std::string GetWeb() = 0;
  virtual std::string GetMail() = 0;
  virtual std::string GetRegName() = 0;
  virtual std::string GetProdukt() = 0;
  virtual std::string GetMoFrVormittag() = 0;
  virtual std::string GetMoFrNachmittag() = 0;
  virtual std::string GetSamstag() = 0;
  virtual std::string GetMajorVersion() = 0;
  virtual std::string GetColor() = 0;
  virtual std::string GetSkinName() = 0;
  virtual std::string GetAbbreviation() = 0;

  virtual void SetTyp(std::int32_t ATyp) = 0;
  virtual void SetDisplayText(const std::string& AValue) = 0;
  virtual void SetRawName(const std::string& AValue) = 0;
  virtual void SetFirma(const std::string& AValue) = 0;
  virtual void SetStr(const std::string& AValue) = 0;
  virtual void SetPlzOrt(const std::string& AValue) = 0;
  virtual void SetTel(const std::string& AValue) = 0;
  virtual void SetFax(const std::string& AValue) = 0;
  virtual void SetWeb(const std::string& AValue) = 0;
  virtual void SetMail(const std::string& AValue) = 0;
  virtual void SetRegName(const std::string& AValue) = 0;
  virtual void SetProdukt(const std::string& AValue) = 0;
  virtual void SetMoFrVormittag(const std::string& AValue) = 0;
  virtual void SetMoFrNachmittag(const std::string& AValue) = 0;
  virtual void SetSamstag(const std::string& AValue) = 0;
  virtual void SetColor(const std::string& AValue) = 0;
  virtual void SetSkinName(const std::string& AValue) = 0;
  virtual void SetAbbreviation(const std::string& AValue) = 0;

 protected:
  ~IBrandingInfo() = default;
};
