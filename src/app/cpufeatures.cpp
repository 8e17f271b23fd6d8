/*
 * Turns CPUID answers into CpuFeatures flags. The decoder gets its registers through a callable,
 * so it works on any supplied answers; DetectCpuFeatures passes it the real instruction and the
 * global cpuFeatures. ProcessorCanRunProgram only reads flags, so on x86 detection has to run
 * before it.
 */
#include "app/cpufeatures.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define QUENLOR_HAS_CPUID 1
#else
#define QUENLOR_HAS_CPUID 0
#endif

CpuFeatures cpuFeatures;

namespace {

constexpr std::uint32_t kExtendedBase = 0x80000000u;

bool Bit(std::uint32_t value, int bit) { return ((value >> bit) & 1u) != 0; }

}  // namespace

void DecodeCpuFeatures(const CpuidQuery& query, CpuFeatures& features) {
  const std::uint32_t highestBasic = query(0).eax;
  const std::uint32_t highestExtended = query(kExtendedBase).eax;

  // Signed on purpose of the cast: an answer of 0xFFFFFFFF becomes -1, so leaf 1 is skipped and
  // its flags stay as they were.
  if (static_cast<std::int32_t>(highestBasic) > 0) {
    const CpuidRegisters leaf1 = query(1);
    features.hasMMX = Bit(leaf1.edx, 23);
    features.hasSSE = Bit(leaf1.edx, 25);
    features.hasSSE2 = Bit(leaf1.edx, 26);
    features.hasSSE3 = Bit(leaf1.ecx, 0);
    features.hasSSSE3 = Bit(leaf1.ecx, 9);
    features.hasSSE41 = Bit(leaf1.ecx, 19);
    features.hasSSE42 = Bit(leaf1.ecx, 20);
    features.hasAVX = Bit(leaf1.ecx, 28);
    features.hasFMA3 = Bit(leaf1.ecx, 12);
  }
  // Unsigned here: 0x80000008 passes, while a small answer such as 0x16 skips the leaf.
  if (highestExtended > kExtendedBase) {
    const CpuidRegisters extended1 = query(kExtendedBase + 1);
    features.hasX64 = Bit(extended1.edx, 29);
    features.hasSSE4a = Bit(extended1.ecx, 6);
    features.hasFMA4 = Bit(extended1.ecx, 16);
    features.hasXOP = Bit(extended1.ecx, 11);
  }
}

void DetectCpuFeatures() {
#if QUENLOR_HAS_CPUID
  DecodeCpuFeatures(
      [](std::uint32_t leaf) {
        CpuidRegisters r;
        __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
        return r;
      },
      cpuFeatures);
#endif
}

bool ProcessorCanRunProgram(const CpuFeatures& features) {
#if QUENLOR_HAS_CPUID
  return features.hasMMX && features.hasSSE;
#else
  (void)features;
  return true;
#endif
}
