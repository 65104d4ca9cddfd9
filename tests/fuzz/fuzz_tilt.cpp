// Any windows of other programs under the pointer when the wheel is tilted:
// their class names, styles, rectangles and nesting are outside input to the
// search for a horizontal scroller and to the choice of how to scroll it.
//
// The input:
//   byte 0      bit 0: tilt right (else left); bit 1: mouse buttons swapped;
//               bit 2: the pointer position cannot be read; bit 3: the first
//               window's class name cannot be read
//   byte 1      tilt speed (signed, taken modulo 9, as the monitor bounds it)
//   bytes 2-5   the pointer, x and y as signed 16-bit values
//   then        up to 24 windows of 14 bytes, each added below an earlier one
//               (or the desktop) in input order:
//                 byte 0     parent: 0 the desktop, n the n-th window before
//                            (modulo the windows so far plus one)
//                 byte 1     class: below 0xE0 one of kClasses; from 0xE0 on
//                            a name taken from the input's end, of (byte - 0xE0)
//                            * 12 bytes (up to 372, past the 260 the search
//                            reads)
//                 bytes 2-5  style; bytes 6-13 left, top, right, bottom as
//                            signed 16-bit values
//
// Besides "no sanitizer report": messages go only to windows of the tree,
// there are at most two per step of the tilt speed and none for a speed of
// 0 or less, as many clicks as steps at most, and the pointer is back where
// it was afterwards.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "input/TiltScroll.h"
#include "platform/portable/FakeWindowTree.h"
#include "platform/portable/RecordingInputSink.h"

namespace {

constexpr const char* kClasses[] = {"AVL_AVScrollBar",
                                    "AVL_AVView",
                                    "AfxWnd42",
                                    "AfxWnd70",
                                    "EXCEL7",
                                    "EditControl",
                                    "FrontPageEditorDocumentView",
                                    "Internet Explorer_Server",
                                    "MozillaWindowClass",
                                    "NUIScrollbar",
                                    "OFormSub",
                                    "OGrid",
                                    "OPrtPrevPage",
                                    "PSViewC",
                                    "Progman",
                                    "ScrollBar",
                                    "SysListView32",
                                    "VISIOG",
                                    "_WwG",
                                    "paneClassDC",
                                    "Edit",
                                    "Static",
                                    "scrollbar"};

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kWindowSize = 14;
constexpr std::size_t kMaxWindows = 24;
constexpr std::uint8_t kOwnName = 0xE0;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_tilt: %s\n", what);
  std::abort();
}

std::int32_t Read16(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize) return -1;
  const std::uint8_t flags = data[0];
  const std::int32_t speed = static_cast<std::int8_t>(data[1]) % 9;
  const plat::Point pointer{Read16(data + 2), Read16(data + 4)};

  plat::FakeWindowTree tree;
  plat::RecordingInputSink sink;
  std::vector<plat::WindowHandle> windows;
  std::set<plat::WindowHandle> known;
  std::size_t namesEnd = size;  // own class names are taken from the end
  for (std::size_t at = kHeaderSize; at + kWindowSize <= namesEnd && windows.size() < kMaxWindows;
       at += kWindowSize) {
    const std::uint8_t* w = data + at;
    const std::size_t parentIndex = w[0] % (windows.size() + 1);
    const plat::WindowHandle parent = parentIndex == 0 ? 0 : windows[parentIndex - 1];
    std::string className;
    if (w[1] < kOwnName) {
      className = kClasses[w[1] % std::size(kClasses)];
    } else {
      const std::size_t length =
          std::min<std::size_t>((w[1] - kOwnName) * 12u, namesEnd - (at + kWindowSize));
      namesEnd -= length;
      className.assign(reinterpret_cast<const char*>(data + namesEnd), length);
    }
    const plat::Rect rect{Read16(w + 6), Read16(w + 8), Read16(w + 10), Read16(w + 12)};
    const plat::WindowHandle handle = tree.AddWindow(parent, className, "", Read32(w + 2), rect);
    if (handle == 0) Fail("a window was not added");
    windows.push_back(handle);
    known.insert(handle);
  }
  tree.PlaceCursor(pointer);
  tree.SetButtonsSwapped((flags & 0x02) != 0);
  if ((flags & 0x04) != 0) tree.FailCursorPos();
  if ((flags & 0x08) != 0 && !windows.empty()) tree.FailClassName(windows[0]);

  TiltScroll((flags & 0x01) != 0 ? kTiltRight : kTiltLeft, speed, tree, sink);

  const std::size_t steps = speed > 0 ? static_cast<std::size_t>(speed) : 0;
  std::size_t messages = 0;
  for (const plat::FakeWindowTree::Call& call : tree.Calls()) {
    using Kind = plat::FakeWindowTree::CallKind;
    if (call.kind != Kind::Post && call.kind != Kind::Send) continue;
    ++messages;
    if (known.count(call.window) == 0) Fail("a message went to a window not in the tree");
  }
  if (messages > 2 * steps) Fail("more messages than the tilt speed asks for");
  if (sink.Calls().size() > 2 * steps) Fail("more clicks than the tilt speed asks for");
  if ((flags & 0x04) == 0 && (tree.Cursor().x != pointer.x || tree.Cursor().y != pointer.y)) {
    Fail("the pointer was not put back");
  }
  return 0;
}
