/*
 * Loads the OpenCL runtime into a table of function pointers, lists devices through that table,
 * and holds the kernel, queue and context handles made for the chosen device. Loading comes first:
 * entryPointsComplete gates the listing and the limit queries, while the release methods go by
 * non-null handles. EnumerateDevices fills the id map that SelectDevice reads, and the work-group
 * limits are then queried from the device selected there.
 */
#include "gpu/openclfilter.h"

#include <algorithm>
#include <limits>

namespace {

template <typename Function>
bool LookUp(const OpenClRuntimeLibrary& library, const char* name, Function& slot) {
  // The slot is overwritten even when the symbol is missing, so a table counts as usable only once
  // entryPointsComplete is set.
  slot = reinterpret_cast<Function>(library.Symbol(name));
  return slot != nullptr;
}

std::uint32_t NarrowLimit(std::size_t value) {
  // Clamps instead of cutting off high bits: a limit of 2^32 becomes 4294967295, where a plain
  // cast would give 0.
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

OpenCLFilter::OpenCLFilter(KernelSourceProvider kernelSources)
    : kernelSources(kernelSources != nullptr ? kernelSources : EmbeddedKernelSource) {}

OpenCLFilter::~OpenCLFilter() {
  ReleaseKernels();
  ReleaseContext();
  // runtimeModule unloads the library when it is destroyed, after this.
}

bool OpenCLFilter::Initialize() { return LoadRuntime(); }

bool OpenCLFilter::LoadRuntime() {
  // Cleared first, so that a load that fails halfway leaves the object marked unusable.
  entryPointsComplete = false;
  if (!runtimeModule.Open()) return false;
// One token serves as both the symbol's text and the table member, so the two cannot drift apart;
// the first missing symbol returns from the enclosing function.
#define QUENLOR_CL_LOOK_UP(name) \
  if (!LookUp(runtimeModule, #name, entryPoints.name)) return false;
  QUENLOR_CL_DISCOVERY_ENTRY_POINTS(QUENLOR_CL_LOOK_UP)
#undef QUENLOR_CL_LOOK_UP
  return ResolveEntryPoints();
}

bool OpenCLFilter::ResolveEntryPoints() {
#define QUENLOR_CL_LOOK_UP(name) \
  if (!LookUp(runtimeModule, #name, entryPoints.name)) return false;
  QUENLOR_CL_OTHER_ENTRY_POINTS(QUENLOR_CL_LOOK_UP)
#undef QUENLOR_CL_LOOK_UP
  entryPointsComplete = true;
  return true;
}

bool OpenCLFilter::ReadDeviceText(cl_device_id id, cl_device_info what,
                                  std::vector<char>& text) const {
  std::size_t bytes = 0;
  if (entryPoints.clGetDeviceInfo(id, what, 0, nullptr, &bytes) != CL_SUCCESS) return false;
  // One spare byte, zeroed: the text stays terminated even if the runtime
  // wrote it without its NUL.
  text.assign(bytes + 1, '\0');
  if (entryPoints.clGetDeviceInfo(id, what, bytes, text.data(), nullptr) != CL_SUCCESS) {
    // A failed call may have left part of a text behind, so the buffer is cut back to a lone NUL.
    text.assign(1, '\0');
    return false;
  }
  return true;
}

std::vector<OpenCLDeviceInfo> OpenCLFilter::EnumerateDevices() {
  // The map and the counter are reset before any early return, so ids of an earlier listing stop
  // resolving even when this one finds nothing. The current device and its context are left alone.
  devicesById.clear();
  OpenCLDeviceInfo::ResetIdCounter();
  std::vector<OpenCLDeviceInfo> list;
  if (!entryPointsComplete) return list;

  // A query that fails counts as nothing found: no count or text is used
  // that the runtime did not write.
  cl_uint platformCount = 0;
  if (entryPoints.clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS) return list;
  std::vector<cl_platform_id> platforms(platformCount);
  if (platformCount == 0 ||
      entryPoints.clGetPlatformIDs(platformCount, platforms.data(), nullptr) != CL_SUCCESS) {
    return list;
  }
  for (cl_platform_id platform : platforms) {
    cl_uint deviceCount = 0;
    if (entryPoints.clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, &deviceCount) !=
            CL_SUCCESS ||
        deviceCount == 0) {
      // Skips this platform only. Ids are taken when a record is constructed, so a skipped
      // platform leaves no gap in them.
      continue;
    }
    std::vector<cl_device_id> devices(deviceCount);
    if (entryPoints.clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, deviceCount, devices.data(),
                                   nullptr) != CL_SUCCESS) {
      continue;
    }
    for (cl_device_id id : devices) {
      std::vector<char> name;
      std::vector<char> version;
      ReadDeviceText(id, CL_DEVICE_NAME, name);
      ReadDeviceText(id, CL_DEVICE_VERSION, version);
      cl_uint computeUnits = 0;
      if (entryPoints.clGetDeviceInfo(id, CL_DEVICE_MAX_COMPUTE_UNITS, sizeof(computeUnits),
                                      &computeUnits, nullptr) != CL_SUCCESS) {
        // The device stays in the list, shown with 0 compute units.
        computeUnits = 0;
      }
      // The unsigned count is capped before the cast, so 4294967295 becomes 2147483647 and not a
      // negative number.
      OpenCLDeviceInfo record(name.data(), version.data(),
                              static_cast<int>(std::min<cl_uint>(
                                  computeUnits, std::numeric_limits<int>::max())));
      devicesById[record.GetId()] = id;
      list.push_back(std::move(record));
    }
  }
  return list;
}

// Returns a reference, so BuildKernels can store a handle through it and ReleaseKernels can null
// it.
cl_kernel& OpenCLFilter::KernelMember(GpuKernel kernel) {
  switch (kernel) {
    case GpuKernel::Rgb2YCrCb: return rgb2ycrcbKernel;
    case GpuKernel::YCrCb2Rgb: return ycrcb2rgbKernel;
    case GpuKernel::Median: return medianKernel;
    case GpuKernel::WeightedMean: return weightedMeanKernel;
    case GpuKernel::Clear: return clearKernel;
    case GpuKernel::Estimate: return estimateKernel;
    case GpuKernel::Reduce: return reduceKernel;
    case GpuKernel::Sigma: return sigmaKernel;
    case GpuKernel::Threshold: return thresholdKernel;
    case GpuKernel::Residual: break;
  }
  return residualKernel;
}

bool OpenCLFilter::KernelsReady() const {
  // BuildKernels releases all ten before it starts and stops at the first failure, so a partial
  // build leaves null members here and the answer is false.
  const cl_kernel all[] = {rgb2ycrcbKernel, ycrcb2rgbKernel, medianKernel,   weightedMeanKernel,
                           clearKernel,     estimateKernel,  reduceKernel,   sigmaKernel,
                           thresholdKernel, residualKernel};
  return HasContext() && std::all_of(std::begin(all), std::end(all),
                                     [](cl_kernel kernel) { return kernel != nullptr; });
}

void OpenCLFilter::ReleaseKernels() {
  for (int k = 0; k < kGpuKernelCount; ++k) {
    cl_kernel& kernel = KernelMember(static_cast<GpuKernel>(k));
    // A kernel exists only if clCreateKernel, and so the whole table, did.
    if (kernel != nullptr) entryPoints.clReleaseKernel(kernel);
    // Nulling makes a repeated call harmless; device selection, building and the destructor each
    // come through here.
    kernel = nullptr;
  }
}

void OpenCLFilter::ReleaseContext() {
  if (commandQueue != nullptr) entryPoints.clReleaseCommandQueue(commandQueue);
  if (context != nullptr) entryPoints.clReleaseContext(context);
  commandQueue = nullptr;
  context = nullptr;
  // With no context device recorded, SelectDevice cannot take its shortcut for an unchanged device
  // and has to create a new context.
  contextDevice = nullptr;
}

WorkGroupLimits OpenCLFilter::DeviceWorkGroupLimits() const {
  WorkGroupLimits limits;  // 1, 1, 1: what a limit that cannot be read counts as
  if (entryPointsComplete && device != nullptr) {
    // Both limits are size_t values; reading them into 32 bits fails.
    std::size_t bytes = 0;
    if (entryPoints.clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_SIZES, 0, nullptr, &bytes) ==
            CL_SUCCESS &&
        bytes >= 2 * sizeof(std::size_t)) {
      // The size is reported in bytes: with an 8-byte size_t, 24 bytes make three entries, of
      // which the first two are used.
      std::vector<std::size_t> sizes(bytes / sizeof(std::size_t));
      if (entryPoints.clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_SIZES,
                                      sizes.size() * sizeof(std::size_t), sizes.data(),
                                      nullptr) == CL_SUCCESS) {
        limits.maxItemsX = NarrowLimit(sizes[0]);
        limits.maxItemsY = NarrowLimit(sizes[1]);
      }
    }
    std::size_t maxGroup = 0;
    if (entryPoints.clGetDeviceInfo(device, CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof(maxGroup),
                                    &maxGroup, nullptr) == CL_SUCCESS) {
      // If this query fails, maxGroup stays 1; the tile search then stops at its first product, 1
      // * 1 >= 1, and yields 1 x 1.
      limits.maxGroup = NarrowLimit(maxGroup);
    }
  }
  return limits;
}

LocalWorkSize OpenCLFilter::ChooseLocalWorkSize(unsigned width, unsigned height) const {
  return ChooseLocalWorkSizeFor(width, height, DeviceWorkGroupLimits());
}

// The limits are queried afresh on each call, so the shape follows the current selection. With all
// limits at 1, a 100 x 50 image gets 1 x 1 groups and an unpadded 100 x 50 global size, because
// padding gains no larger tile.
LaunchShape OpenCLFilter::ChooseLaunchShape(unsigned width, unsigned height) const {
  return ChooseLaunchShapeFor(width, height, DeviceWorkGroupLimits());
}
