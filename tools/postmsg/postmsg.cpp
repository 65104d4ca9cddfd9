// postmsg: posts one message to the top-level window with the given title,
//   postmsg "QMX Driver Monitor" 16        WM_CLOSE
//   postmsg <title> <message> [wParam [lParam]]
// Numbers may be decimal or 0x-hexadecimal. Exit code 0 when posted, 2 when
// no such window exists, 1 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: postmsg <title> <message> [wParam [lParam]]\n");
    return 1;
  }
  const UINT message = static_cast<UINT>(std::strtoul(argv[2], nullptr, 0));
  const WPARAM wParam = argc > 3 ? static_cast<WPARAM>(std::strtoul(argv[3], nullptr, 0)) : 0;
  const LPARAM lParam = argc > 4 ? static_cast<LPARAM>(std::strtoul(argv[4], nullptr, 0)) : 0;
  HWND window = FindWindowA(nullptr, argv[1]);
  if (window == nullptr) return 2;
  return PostMessageA(window, message, wParam, lParam) ? 0 : 2;
}
