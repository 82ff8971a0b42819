// The program's resources as Windows reads them: the manifest and the icon group "MAINICON".

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string ResourceBytes(LPCWSTR AName, LPCWSTR AType) {
  HRSRC found = FindResourceW(nullptr, AName, AType);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const auto* data = static_cast<const char*>(LockResource(loaded));
  return data ? std::string(data, SizeofResource(nullptr, found)) : std::string();
}

#pragma pack(push, 2)
struct TGroupIconEntry {
  BYTE Width;
  BYTE Height;
  BYTE ColorCount;
  BYTE Reserved;
  WORD Planes;
  WORD BitCount;
  DWORD BytesInRes;
  WORD Id;
};
struct TGroupIconHeader {
  WORD Reserved;
  WORD Type;
  WORD Count;
};
#pragma pack(pop)

TEST(ProgramResources, ManifestAsksForAdministratorRights) {
  const std::string manifest = ResourceBytes(CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  ASSERT_FALSE(manifest.empty());
  for (const char* expected :
       {"manifestVersion=\"1.0\"", "name=\"V4Brantmoor.exe\"", "version=\"1.0.0.0\"", "type=\"win32\"",
        "<description>Description of your application</description>", "urn:schemas-microsoft-com:asm.v2",
        "level=\"requireAdministrator\"", "uiAccess=\"false\"", "processorArchitecture=\"X86\""}) {
    EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
  }
  // The Win32 wizard is drawn with the common controls 6.
  const std::size_t dependency = manifest.find("name=\"Microsoft.Windows.Common-Controls\"");
  ASSERT_NE(dependency, std::string::npos);
  EXPECT_NE(manifest.find("version=\"6.0.0.0\"", dependency), std::string::npos);
  EXPECT_LT(manifest.find("<dependentAssembly>"), dependency);
}

TEST(ProgramResources, MainIconHoldsFiveSizesAtThirtyTwoBits) {
  const std::string group = ResourceBytes(L"MAINICON", RT_GROUP_ICON);
  ASSERT_GE(group.size(), sizeof(TGroupIconHeader));
  const auto* header = reinterpret_cast<const TGroupIconHeader*>(group.data());
  ASSERT_EQ(header->Count, 5);
  ASSERT_EQ(group.size(), sizeof(TGroupIconHeader) + 5 * sizeof(TGroupIconEntry));
  const auto* entries = reinterpret_cast<const TGroupIconEntry*>(group.data() + sizeof(TGroupIconHeader));
  const int sizes[] = {16, 24, 32, 48, 256};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(sizes[i]);
    EXPECT_EQ(entries[i].Width == 0 ? 256 : entries[i].Width, sizes[i]);
    EXPECT_EQ(entries[i].BitCount, 32);
    // The image itself: a 32-bit bitmap of that size (colour and mask, so twice as high).
    const std::string image = ResourceBytes(MAKEINTRESOURCEW(entries[i].Id), RT_ICON);
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    const auto* bitmap = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    EXPECT_EQ(bitmap->biWidth, sizes[i]);
    EXPECT_EQ(bitmap->biHeight, 2 * sizes[i]);
    EXPECT_EQ(bitmap->biBitCount, 32);
    // A picture on a rounded tile: the corner is transparent, the middle opaque.
    const auto alpha = [&](int AX, int AY) {
      return static_cast<unsigned char>(image[sizeof(BITMAPINFOHEADER) + (AY * sizes[i] + AX) * 4 + 3]);
    };
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER) + sizes[i] * sizes[i] * 4u);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(sizes[i] / 2, sizes[i] / 2), 255);
  }
}

TEST(ProgramResources, VersionInformationBesideThem) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, (5u << 16) | 0u);
  EXPECT_EQ(fixed->dwFileVersionLS, (6u << 16) | 8u);
  wchar_t* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904E4\\FileVersion",
                             reinterpret_cast<void**>(&text), &length));
  EXPECT_EQ(std::wstring(text), L"5.0.6.8");
}

}  // namespace
