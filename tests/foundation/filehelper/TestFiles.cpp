#include "TestFiles.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

std::string Utf8Path(const std::filesystem::path& APath) {
  const std::u8string text = APath.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(const std::string& AText) {
  return std::filesystem::path(std::u8string(AText.begin(), AText.end()));
}

TTempFolder::TTempFolder() {
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  FPath = std::filesystem::temp_directory_path() /
          ("brantmoor-fh-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(FPath);
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::string TTempFolder::File(const std::string& AName) const {
  return Utf8Path(FPath / PathFromUtf8(AName));
}

void WriteBytes(const std::filesystem::path& APath, const std::string& ABytes) {
  std::ofstream out(APath, std::ios::binary | std::ios::trunc);
  out.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Utf8Path(APath));
}

std::string ReadBytes(const std::filesystem::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Utf8Path(APath));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TCurrentFolder::TCurrentFolder(const std::filesystem::path& APath) : FOld(std::filesystem::current_path()) {
  std::filesystem::current_path(APath);
}

TCurrentFolder::~TCurrentFolder() {
  std::error_code ignored;
  std::filesystem::current_path(FOld, ignored);
}
