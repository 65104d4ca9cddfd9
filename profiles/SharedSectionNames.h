// The names of the shared section that holds one ProfileData and of the
// mutex that guards every copy of it. The customizer opens the same names.
#pragma once

namespace shared_section {
constexpr const char* kSectionName = "Quillmarch_7214_Gaming_Mouse_Normal_Share_Data";
constexpr const char* kMutexName = "Quillmarch_7214_Gaming_Mouse_Normal_Mutex_Object";
}  // namespace shared_section
