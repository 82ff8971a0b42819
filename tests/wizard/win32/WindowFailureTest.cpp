// A failure that leaves a window's handler ends in the modal "Fehler" box with its message, never in
// Windows, and the window goes on handling messages.

#include <gtest/gtest.h>

#include <stdexcept>

#include "BoxAnswerer.h"
#include "FormDriver.h"
#include "wizard/win32/Window.h"

namespace {

constexpr UINT kFailWithMessage = WM_APP + 1;
constexpr UINT kFailWithoutMessage = WM_APP + 2;
constexpr UINT kAnswer = WM_APP + 3;

class TFailingWindow : public TWindow {
 public:
  TFailingWindow() {
    CreateHandle(L"BrantmoorFailingWindow", L"Fenster", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 20, 20, 300, 200,
                 nullptr);
  }
  ~TFailingWindow() override {
    if (Handle()) DestroyWindow(Handle());
  }

 protected:
  LRESULT WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) override {
    switch (AMessage) {
      case kFailWithMessage:
        throw std::runtime_error("Die Datei \"zeit.fdb\" fehlt.");
      case kFailWithoutMessage:
        throw 42;
      case kAnswer:
        return 5;
      default:
        return DefaultHandler(AMessage, AWParam, ALParam);
    }
  }
};

struct TFailureCase {
  const char* Name;
  UINT Message;
  bool Posted;  // through the message loop, else sent straight to the window procedure
  std::wstring Text;
};

// Test names show the case by its name.
inline void PrintTo(const TFailureCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class WindowFailureTest : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(WindowFailureTest, EndsInTheErrorBoxAndTheWindowGoesOn) {
  const TFailureCase& c = GetParam();
  InitializeApplication();
  TFailingWindow window;
  TBoxAnswerer answerer;
  answerer.Answer(L"OK");
  if (c.Posted) {
    PostMessageW(window.Handle(), c.Message, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !answerer.Boxes().empty() && !OwnMessageBox(); }));
  } else {
    EXPECT_EQ(SendMessageW(window.Handle(), c.Message, 0, 0), 0);
  }
  const std::vector<TSeenBox> boxes = answerer.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, L"Fehler");
  EXPECT_EQ(boxes[0].Text, c.Text);
  EXPECT_EQ(boxes[0].Buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(boxes[0].Owner, window.Handle()) << "modal to the window that failed";
  EXPECT_TRUE(boxes[0].OwnerDisabled);

  ASSERT_TRUE(IsWindow(window.Handle()));
  EXPECT_TRUE(IsWindowEnabled(window.Handle()));
  EXPECT_EQ(SendMessageW(window.Handle(), kAnswer, 0, 0), 5) << "the window goes on";
  EXPECT_EQ(answerer.Unexpected(), 0);
}

const TFailureCase kFailures[] = {
    {"SentWithMessage", kFailWithMessage, false, L"Die Datei \"zeit.fdb\" fehlt."},
    {"PostedWithMessage", kFailWithMessage, true, L"Die Datei \"zeit.fdb\" fehlt."},
    {"SentWithoutMessage", kFailWithoutMessage, false, L"Unbekannter Fehler."},
};
INSTANTIATE_TEST_SUITE_P(Failures, WindowFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<TFailureCase>& AInfo) {
                           return AInfo.param.Name;
                         });

}  // namespace
