#include "tests/foundation/registry/RegistryArea.h"

std::vector<std::uint8_t> TextData(const std::u16string& AText) {
  std::vector<std::uint8_t> data;
  for (char16_t c : AText) {
    data.push_back(static_cast<std::uint8_t>(c & 0xFF));
    data.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

std::vector<std::uint8_t> DwordData(std::uint32_t AValue) {
  return {static_cast<std::uint8_t>(AValue), static_cast<std::uint8_t>(AValue >> 8),
          static_cast<std::uint8_t>(AValue >> 16), static_cast<std::uint8_t>(AValue >> 24)};
}
