// A fake OpenCL runtime for the runtime-loading tests. It is built under the
// loader's soname, libOpenCL.so.1, into a folder of its own; the tests reach
// it through LD_LIBRARY_PATH. It models platforms, devices, contexts and
// queues; programs, kernels and buffers are refused. Built once with every
// entry point and once without clReleaseProgram.
#define CL_TARGET_OPENCL_VERSION 120
#define CL_USE_DEPRECATED_OPENCL_1_2_APIS
#include <CL/cl.h>

#include <cstring>
#include <string>
#include <vector>


// C linkage keeps the plain names that a symbol lookup asks for, and default visibility exports
// them even if the library is built with hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A device's handle is the address of its element in the platform's vector, so it holds only until
// the platforms are rebuilt.
struct FakeDevice {
  int index;  // over all platforms
  std::string name;
  std::string version;
  cl_uint computeUnits;
};

struct FakePlatform {
  std::vector<FakeDevice> devices;
};

// The state shared by the control functions and the OpenCL entry points. Nothing here is locked.
struct World {
  // Tells "never set up" from "set up with no platforms": only the former gets the default
  // platform on the first OpenCL call.
  bool configured = false;
  std::vector<FakePlatform> platforms;
  // Counts calls of OpenCL entry points, refused ones included; the control functions leave it
  // alone.
  int calls = 0;
  int contextCalls = 0;
  // The status the next creations report. 0 is CL_SUCCESS and lets them through; another value
  // stays in force until it is changed or reset.
  int failContext = 0;
  int failQueue = 0;
  // Index of the device in the last context that was really created, -1 if there was none.
  int lastContextDevice = -1;
  // Handles are addresses of these counters, never dereferenced by the
  // program.
  int contexts = 0;
  int queues = 0;
};

World& TheWorld() {
  static World world;
  return world;
}

// Replaces all platforms but leaves counters and planned failures as they are. Device numbers run
// on across platforms: {2, 1} gives devices 0 and 1 on the first and device 2, with 4 compute
// units, on the second. Handles given out earlier point into the old vectors and must not be used
// again.
void BuildPlatforms(const int* devicesPerPlatform, int platformCount) {
  World& world = TheWorld();
  world.configured = true;
  world.platforms.clear();
  int index = 0;
  for (int p = 0; p < platformCount; ++p) {
    FakePlatform platform;
    for (int d = 0; d < devicesPerPlatform[p]; ++d) {
      platform.devices.push_back({index, "Fake Device " + std::to_string(index),
                                  "OpenCL 1.0 Fake " + std::to_string(p),
                                  static_cast<cl_uint>(2 + index)});
      ++index;
    }
    world.platforms.push_back(platform);
  }
}

// Each OpenCL entry point goes through here, so a program that never touched the control functions
// still finds one platform with one device.
World& Count() {
  World& world = TheWorld();
  if (!world.configured) {
    const int one = 1;
    BuildPlatforms(&one, 1);
  }
  ++world.calls;
  return world;
}

// The index must be below the number of platforms; it isn't checked here.
cl_platform_id PlatformHandle(std::size_t p) {
  return reinterpret_cast<cl_platform_id>(&TheWorld().platforms[p]);
}

// Compares addresses without following the handle, so a null or made-up one just yields nullptr.
FakeDevice* DeviceOf(cl_device_id id) {
  for (FakePlatform& platform : TheWorld().platforms) {
    for (FakeDevice& device : platform.devices) {
      if (reinterpret_cast<cl_device_id>(&device) == id) return &device;
    }
  }
  return nullptr;
}

// Serves both steps of an OpenCL query: a null out asks for the size alone, a second call fetches
// the value. The size is reported even when the room is too small: "Fake Device 0" needs 14 bytes
// with its terminator, so room for 13 gives CL_INVALID_VALUE and a size of 14.
cl_int CopyInfo(const void* value, std::size_t size, std::size_t room, void* out,
                std::size_t* sizeOut) {
  if (sizeOut != nullptr) *sizeOut = size;
  if (out == nullptr) return CL_SUCCESS;
  if (room < size) return CL_INVALID_VALUE;
  std::memcpy(out, value, size);
  return CL_SUCCESS;
}

}  // namespace

// Control interface (fakeopencl.h).
FAKE_EXPORT void fakecl_set_platforms(const int* devicesPerPlatform, int platformCount) {
  BuildPlatforms(devicesPerPlatform, platformCount);
}
// A what of 0 picks contexts, any other value queues. The status is handed to the caller
// unchanged, and 0 lifts the failure.
FAKE_EXPORT void fakecl_fail_creation(int what, int status) {
  (what == 0 ? TheWorld().failContext : TheWorld().failQueue) = status;
}
FAKE_EXPORT int fakecl_call_count() { return TheWorld().calls; }
FAKE_EXPORT int fakecl_context_calls() { return TheWorld().contextCalls; }
// Creations minus releases: above 0 means something was not released, below 0 that it was released
// too often.
FAKE_EXPORT int fakecl_live_contexts() { return TheWorld().contexts; }
FAKE_EXPORT int fakecl_live_queues() { return TheWorld().queues; }
// Call this when no context or queue is alive: one released afterwards would take its count to -1.
FAKE_EXPORT void fakecl_reset() {
  World& world = TheWorld();
  world.calls = 0;
  world.contextCalls = 0;
  world.failContext = 0;
  world.failQueue = 0;
  world.lastContextDevice = -1;
  world.contexts = 0;
  world.queues = 0;
  const int one = 1;
  BuildPlatforms(&one, 1);
}
FAKE_EXPORT int fakecl_last_context_device() { return TheWorld().lastContextDevice; }

// Platforms and devices.
FAKE_EXPORT cl_int clGetPlatformIDs(cl_uint entries, cl_platform_id* platforms, cl_uint* count) {
  World& world = Count();
  // The total, not the number written below, so a caller can ask for the count first and then
  // bring an array of that size.
  if (count != nullptr) *count = static_cast<cl_uint>(world.platforms.size());
  for (cl_uint p = 0; platforms != nullptr && p < entries && p < world.platforms.size(); ++p) {
    platforms[p] = PlatformHandle(p);
  }
  return CL_SUCCESS;
}

// The device type is ignored: every device of the platform is listed whatever kind is asked for.
FAKE_EXPORT cl_int clGetDeviceIDs(cl_platform_id platform, cl_device_type, cl_uint entries,
                                  cl_device_id* devices, cl_uint* count) {
  World& world = Count();
  for (FakePlatform& candidate : world.platforms) {
    if (reinterpret_cast<cl_platform_id>(&candidate) != platform) continue;
    // A platform without devices is an error in OpenCL, not an empty list; the count is left
    // untouched.
    if (candidate.devices.empty()) return CL_DEVICE_NOT_FOUND;
    if (count != nullptr) *count = static_cast<cl_uint>(candidate.devices.size());
    for (cl_uint d = 0; devices != nullptr && d < entries && d < candidate.devices.size(); ++d) {
      devices[d] = reinterpret_cast<cl_device_id>(&candidate.devices[d]);
    }
    return CL_SUCCESS;
  }
  return CL_INVALID_PLATFORM;
}

FAKE_EXPORT cl_int clGetDeviceInfo(cl_device_id id, cl_device_info what, std::size_t room,
                                   void* out, std::size_t* sizeOut) {
  Count();
  const FakeDevice* device = DeviceOf(id);
  if (device == nullptr) return CL_INVALID_DEVICE;
  switch (what) {
    case CL_DEVICE_NAME:
      // The + 1 includes the terminating zero, which OpenCL counts as part of a string's size.
      return CopyInfo(device->name.c_str(), device->name.size() + 1, room, out, sizeOut);
    case CL_DEVICE_VERSION:
      return CopyInfo(device->version.c_str(), device->version.size() + 1, room, out, sizeOut);
    case CL_DEVICE_MAX_COMPUTE_UNITS:
      return CopyInfo(&device->computeUnits, sizeof(cl_uint), room, out, sizeOut);
    case CL_DEVICE_MAX_WORK_GROUP_SIZE: {
      const std::size_t value = 256;
      return CopyInfo(&value, sizeof(value), room, out, sizeOut);
    }
    case CL_DEVICE_MAX_WORK_ITEM_SIZES: {
      const std::size_t value[3] = {1024, 1024, 64};
      return CopyInfo(value, sizeof(value), room, out, sizeOut);
    }
    default:
      return CL_INVALID_VALUE;
  }
}

// Contexts and queues.
FAKE_EXPORT cl_context clCreateContext(const cl_context_properties*, cl_uint count,
                                       const cl_device_id* devices,
                                       void(CL_CALLBACK*)(const char*, const void*, size_t, void*),
                                       void*, cl_int* status) {
  World& world = Count();
  // Counted before any check, so failed attempts show up as well.
  ++world.contextCalls;
  // Just one device per context is accepted; a null list, a count of 2 or an unknown handle ends
  // as CL_INVALID_DEVICE, even when another failure is planned.
  const FakeDevice* device = count == 1 && devices != nullptr ? DeviceOf(devices[0]) : nullptr;
  cl_int result = device == nullptr ? CL_INVALID_DEVICE : world.failContext;
  if (status != nullptr) *status = result;
  if (result != CL_SUCCESS) return nullptr;
  world.lastContextDevice = device->index;
  ++world.contexts;
  // All contexts share this one handle, so a release can only lower the count, not say which
  // context went.
  return reinterpret_cast<cl_context>(&world.contexts);
}

// Context and device are not looked at; only the planned failure decides the outcome.
FAKE_EXPORT cl_command_queue clCreateCommandQueue(cl_context, cl_device_id,
                                                  cl_command_queue_properties, cl_int* status) {
  World& world = Count();
  if (status != nullptr) *status = world.failQueue;
  if (world.failQueue != CL_SUCCESS) return nullptr;
  ++world.queues;
  return reinterpret_cast<cl_command_queue>(&world.queues);
}

FAKE_EXPORT cl_int clReleaseCommandQueue(cl_command_queue) {
  // Count returns the world by reference, so this records the call and lowers the live queues in
  // one go.
  --Count().queues;
  return CL_SUCCESS;
}

FAKE_EXPORT cl_int clReleaseContext(cl_context) {
  --Count().contexts;
  return CL_SUCCESS;
}

// Everything below is refused: these tests never get that far.
FAKE_EXPORT cl_mem clCreateBuffer(cl_context, cl_mem_flags, std::size_t, void*, cl_int* status) {
  Count();
  if (status != nullptr) *status = CL_OUT_OF_RESOURCES;
  return nullptr;
}
// The comma runs Count for its effect on the call counter, then returns the status on its right.
// The other refusals below work the same way.
FAKE_EXPORT cl_int clReleaseMemObject(cl_mem) { return Count(), CL_INVALID_MEM_OBJECT; }
FAKE_EXPORT cl_int clEnqueueWriteBuffer(cl_command_queue, cl_mem, cl_bool, std::size_t,
                                        std::size_t, const void*, cl_uint, const cl_event*,
                                        cl_event*) {
  return Count(), CL_INVALID_MEM_OBJECT;
}
FAKE_EXPORT cl_int clEnqueueReadBuffer(cl_command_queue, cl_mem, cl_bool, std::size_t,
                                       std::size_t, void*, cl_uint, const cl_event*, cl_event*) {
  return Count(), CL_INVALID_MEM_OBJECT;
}
FAKE_EXPORT cl_program clCreateProgramWithSource(cl_context, cl_uint, const char**,
                                                 const std::size_t*, cl_int* status) {
  Count();
  if (status != nullptr) *status = CL_OUT_OF_HOST_MEMORY;
  return nullptr;
}
FAKE_EXPORT cl_int clBuildProgram(cl_program, cl_uint, const cl_device_id*, const char*,
                                  void(CL_CALLBACK*)(cl_program, void*), void*) {
  return Count(), CL_INVALID_PROGRAM;
}
FAKE_EXPORT cl_int clGetProgramBuildInfo(cl_program, cl_device_id, cl_program_build_info,
                                         std::size_t, void*, std::size_t*) {
  return Count(), CL_INVALID_PROGRAM;
}
FAKE_EXPORT cl_kernel clCreateKernel(cl_program, const char*, cl_int* status) {
  Count();
  if (status != nullptr) *status = CL_INVALID_PROGRAM;
  return nullptr;
}
#ifndef FAKE_OPENCL_OMIT_RELEASE_PROGRAM
// Left out in one build, so that looking up this name fails as it would in an incomplete runtime.
FAKE_EXPORT cl_int clReleaseProgram(cl_program) { return Count(), CL_INVALID_PROGRAM; }
#endif
FAKE_EXPORT cl_int clSetKernelArg(cl_kernel, cl_uint, std::size_t, const void*) {
  return Count(), CL_INVALID_KERNEL;
}
FAKE_EXPORT cl_int clReleaseKernel(cl_kernel) { return Count(), CL_INVALID_KERNEL; }
FAKE_EXPORT cl_int clEnqueueNDRangeKernel(cl_command_queue, cl_kernel, cl_uint,
                                          const std::size_t*, const std::size_t*,
                                          const std::size_t*, cl_uint, const cl_event*,
                                          cl_event*) {
  return Count(), CL_INVALID_KERNEL;
}
FAKE_EXPORT cl_int clEnqueueTask(cl_command_queue, cl_kernel, cl_uint, const cl_event*,
                                 cl_event*) {
  return Count(), CL_INVALID_KERNEL;
}
// Flushing and finishing can succeed, as every enqueue is refused and no work is ever pending.
FAKE_EXPORT cl_int clFlush(cl_command_queue) { return Count(), CL_SUCCESS; }
FAKE_EXPORT cl_int clFinish(cl_command_queue) { return Count(), CL_SUCCESS; }
