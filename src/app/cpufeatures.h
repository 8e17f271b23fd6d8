// The processor probe: which instruction sets the processor reports.
#pragma once

#include <cstdint>
#include <functional>

struct CpuFeatures {
  bool hasX64 = false;
  bool hasMMX = false;
  bool hasSSE = false;
  bool hasSSE2 = false;
  bool hasSSE3 = false;
  bool hasSSSE3 = false;
  bool hasSSE41 = false;
  bool hasSSE42 = false;
  bool hasSSE4a = false;
  bool hasAVX = false;
  bool hasXOP = false;
  bool hasFMA3 = false;
  bool hasFMA4 = false;
};

// Filled once by DetectCpuFeatures at start-up, on the GUI thread.
extern CpuFeatures cpuFeatures;

struct CpuidRegisters {
  std::uint32_t eax = 0;
  std::uint32_t ebx = 0;
  std::uint32_t ecx = 0;
  std::uint32_t edx = 0;
};

// Executes CPUID for a leaf (sub-leaf 0).
using CpuidQuery = std::function<CpuidRegisters(std::uint32_t leaf)>;

// Sets the flags from what query answers: leaf 0 and leaf 0x80000000 give
// the highest basic and extended leaves; leaf 1 is asked only when the
// highest basic leaf is above 0 (as a signed number), leaf 0x80000001 only
// when the highest extended leaf is above 0x80000000. Each flag is its
// CPUID bit alone (no test of operating-system support); the flags of a
// leaf that is not asked keep their values.
void DecodeCpuFeatures(const CpuidQuery& query, CpuFeatures& features);

// Fills cpuFeatures from this processor. Does nothing on processors
// without CPUID (other than x86 and x86-64).
void DetectCpuFeatures();

// Whether the program may run: x86 processors need MMX and SSE; other
// processors are not probed and always may.
bool ProcessorCanRunProgram(const CpuFeatures& features);
