/*
 * Keystrokes and scroll commands change what the window shows, and each one invalidates the whole
 * window so that the next WM_PAINT draws it afresh. The typed text lives in g_typed, while the
 * position is held only by the scroll bar itself, where Scroll and Paint read it back. Messages
 * not handled here go to HandleCommonMessage.
 */
#include "DemoWindow.h"

#include <string>

#include "WindowBasics.h"

namespace {

constexpr char kClassName[] = "QmxDemoTarget";
constexpr int kScrollStep = 5;
// The text shown keeps only the last characters typed.
constexpr std::size_t kShownCharacters = 60;

std::string g_typed;

// Backspace takes back the last character; other control characters, such as Enter, are dropped.
// The comparison is unsigned so that bytes from 0x80 up are kept, which a signed char would make
// negative.
void Type(char character) {
  if (character == '\b') {
    if (!g_typed.empty()) g_typed.pop_back();
  } else if (static_cast<unsigned char>(character) >= ' ') {
    g_typed += character;
    if (g_typed.size() > kShownCharacters) g_typed.erase(0, g_typed.size() - kShownCharacters);
  }
}

// Codes other than the two line steps leave the position as it was; from 50, one step right gives
// 55.
void Scroll(HWND window, WPARAM code) {
  int position = GetScrollPos(window, SB_HORZ);
  if (LOWORD(code) == SB_LINELEFT) position -= kScrollStep;
  if (LOWORD(code) == SB_LINERIGHT) position += kScrollStep;
  SetScrollPos(window, SB_HORZ, position, TRUE);
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  SetBkMode(dc, TRANSPARENT);
  const std::string lines[] = {
      kDemoTitle,
      "",
      "Typed: " + g_typed,
      "Scroll position: " + std::to_string(GetScrollPos(window, SB_HORZ)),
  };
  int y = 10;
  for (const std::string& line : lines) {
    TextOutA(dc, 10, y, line.c_str(), static_cast<int>(line.size()));
    y += 20;
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK DemoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      Type(static_cast<char>(wParam));
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_HSCROLL:
      Scroll(window, wParam);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    default:
      return HandleCommonMessage(window, message, wParam, lParam);
  }
}

}  // namespace

HWND CreateDemoWindow(HINSTANCE instance) {
  RegisterTargetClass(instance, kClassName, DemoWindowProc);
  const RECT screen = {240, 40, 760, 320};
  HWND window =
      CreateWindowExA(0, kClassName, kDemoTitle, WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VISIBLE,
                      screen.left, screen.top, screen.right - screen.left,
                      screen.bottom - screen.top, nullptr, nullptr, instance, nullptr);
  SetScrollRange(window, SB_HORZ, 0, 100, FALSE);
  SetScrollPos(window, SB_HORZ, 50, TRUE);
  SetForegroundWindow(window);
  SetFocus(window);
  // Works out to (500, 180), the middle of the window.
  SetCursorPos((screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2);
  return window;
}
