/*
 * Loads the driver library at run time, looks up its exports by name and forwards each call
 * through the stored pointers. The library loader, the module handle and the pointers change
 * together: Load sets them, and Unload or a failed Load resets them, so a non-zero handle is
 * enough to show that every pointer is usable. ConnectDevice and CloseDevice put the forwarded
 * calls into the order of a session, which has to lie between Load and Unload.
 */
#include "device/DriverLibrary.h"

#include <cstring>

namespace {

constexpr const char* kLibraryFileName = "hiddriver.dll";

// The cast checks nothing: the slot's type must match the export's real parameters and calling
// convention.
template <typename Function>
bool BindExport(plat::Libraries& libraries, plat::ModuleHandle module, const char* name,
                Function& slot) {
  slot = reinterpret_cast<Function>(libraries.Symbol(module, name));
  return slot != nullptr;
}

}  // namespace

DriverLibrary::~DriverLibrary() { Unload(); }

// The file name is appended as is, so appFolder must end with a path separator. The loader is kept
// by pointer and used again to free the module, so it must outlive this object or its last Unload.
bool DriverLibrary::Load(plat::Libraries& libraries, const std::string& appFolder) {
  Unload();
  const std::string path = appFolder + kLibraryFileName;
  const plat::ModuleHandle module = libraries.Load(path.c_str());
  if (module == 0) return false;
  // Both members are set before binding because BindExports reads them, and because Unload needs
  // them to free the module when an export is missing.
  libraries_ = &libraries;
  module_ = module;
  if (BindExports()) return true;
  Unload();
  return false;
}

bool DriverLibrary::BindExports() {
  plat::Libraries& libraries = *libraries_;
  // The chain stops at the first missing name, leaving earlier slots filled until Load's call to
  // Unload clears them.
  return BindExport(libraries, module_, "Set_VIDPID", exports_.setVidPid) &&
         BindExport(libraries, module_, "Open_DevMonitor", exports_.openDevMonitor) &&
         BindExport(libraries, module_, "Open_FeatureDevice", exports_.openFeatureDevice) &&
         BindExport(libraries, module_, "Close_FeatureDevice", exports_.closeFeatureDevice) &&
         BindExport(libraries, module_, "Open_ReportDevice", exports_.openReportDevice) &&
         BindExport(libraries, module_, "Close_ReportDevice", exports_.closeReportDevice) &&
         BindExport(libraries, module_, "SetFeature", exports_.setFeature) &&
         BindExport(libraries, module_, "WriteUSB", exports_.writeUsb) &&
         BindExport(libraries, module_, "GetFeature", exports_.getFeature) &&
         BindExport(libraries, module_, "ReadUSB", exports_.readUsb) &&
         BindExport(libraries, module_, "Close_DevMonitor", exports_.closeDevMonitor);
}

// Can be called repeatedly: with no module loaded, nothing is freed and the loader pointer, which
// may be null, is not touched.
void DriverLibrary::Unload() {
  exports_ = Exports{};
  if (module_ != 0) libraries_->Free(module_);
  module_ = 0;
  libraries_ = nullptr;
}

// Load binds either all exports or none, so the module alone tells.
bool DriverLibrary::Bound() const { return module_ != 0; }

// The argument is a null pointer while nothing is bound, so the test has to come before the call.
int DriverLibrary::CallNoArgument(NoArgumentExport function) { return Bound() ? function() : 0; }

int DriverLibrary::CallWithCopy(BufferExport function, const std::uint8_t* buffer, int length) {
  // This test protects the 64-byte stack buffer below. Length 0 passes: the caller's buffer is not
  // read, but the export is still called.
  if (!Bound() || length < 0 || length > kMaxPacketLength) return 0;
  unsigned char packet[kMaxPacketLength];
  if (length > 0) std::memcpy(packet, buffer, static_cast<std::size_t>(length));
  return function(packet, length);
}

int DriverLibrary::Set_VIDPID(int vendorId, int productId) {
  return Bound() ? exports_.setVidPid(vendorId, productId) : 0;
}

int DriverLibrary::Open_DevMonitor(plat::WindowHandle window, unsigned eventMessage,
                                   unsigned arrivalMessage) {
  if (!Bound()) return 0;
  return exports_.openDevMonitor(reinterpret_cast<void*>(window), eventMessage, arrivalMessage);
}

int DriverLibrary::Open_FeatureDevice() { return CallNoArgument(exports_.openFeatureDevice); }
int DriverLibrary::Close_FeatureDevice() { return CallNoArgument(exports_.closeFeatureDevice); }
int DriverLibrary::Open_ReportDevice() { return CallNoArgument(exports_.openReportDevice); }
int DriverLibrary::Close_ReportDevice() { return CallNoArgument(exports_.closeReportDevice); }
int DriverLibrary::Close_DevMonitor() { return CallNoArgument(exports_.closeDevMonitor); }

int DriverLibrary::SetFeature(const std::uint8_t* buffer, int length) {
  return CallWithCopy(exports_.setFeature, buffer, length);
}

int DriverLibrary::WriteUSB(const std::uint8_t* buffer, int length) {
  return CallWithCopy(exports_.writeUsb, buffer, length);
}

int DriverLibrary::GetFeature(std::uint8_t* buffer, int length) {
  // Unlike the writes, reads hand over the caller's own buffer so that the library can fill it; it
  // must have room for length bytes.
  return Bound() ? exports_.getFeature(buffer, length) : 0;
}

int DriverLibrary::ReadUSB(std::uint8_t* buffer, int length) {
  return Bound() ? exports_.readUsb(buffer, length) : 0;
}

// Only the last call decides the result; what the earlier ones return is ignored. A false result
// closes nothing.
bool ConnectDevice(DriverLibrary& driver, plat::WindowHandle window, int vendorId, int productId) {
  if (!driver.Bound()) return false;
  driver.Set_VIDPID(vendorId, productId);
  driver.Open_DevMonitor(window, kDeviceEventMessage, kDeviceArrivalMessage);
  driver.Open_FeatureDevice();
  return driver.Open_ReportDevice() != 0;
}

// Has to run before Unload, after which these calls return 0 without reaching the library.
void CloseDevice(DriverLibrary& driver) {
  driver.Close_FeatureDevice();
  driver.Close_ReportDevice();
  driver.Close_DevMonitor();
}
