// The processor probe: decoding of the CPUID registers into feature flags.
#include <cstdint>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/cpufeatures.h"

namespace {

// Checks the decoding of CPUID answers into feature flags without depending on the machine's
// processor. Most tests fill a table of leaves, hand its query function to DecodeCpuFeatures, then
// compare the resulting flags and, in some, the set of leaves that were asked for. One table of
// flag bits drives the exhaustive tests, which set or clear a single bit at a time. The last tests
// cover the rule for running the program and, on x86-64, a real detection into the global
// cpuFeatures.
constexpr std::uint32_t kExtended = 0x80000000u;

// A processor that answers CPUID from a table and records what was asked.
struct FakeProcessor {
  std::map<std::uint32_t, CpuidRegisters> leaves;
  std::set<std::uint32_t> asked;

  // The returned function holds a pointer to this object, so the processor must stay alive and in
  // place while it is used.
  CpuidQuery Query() {
    return [this](std::uint32_t leaf) {
      asked.insert(leaf);
      const auto found = leaves.find(leaf);
      // A leaf missing from the table answers with zeroed registers, and find, unlike operator[],
      // adds no entry for it.
      return found == leaves.end() ? CpuidRegisters{} : found->second;
    };
  }
};

FakeProcessor WithHighestLeaves(std::uint32_t basic, std::uint32_t extended) {
  FakeProcessor processor;
  processor.leaves[0].eax = basic;
  processor.leaves[kExtended].eax = extended;
  return processor;
}

enum class Register { Ecx, Edx };

struct FlagBit {
  const char* name;
  std::uint32_t leaf;
  Register reg;
  int bit;
  bool CpuFeatures::*flag;
};

// CountSet sees just the flags listed here, so a new row also changes the 12 expected by the
// clear-bit test.
const FlagBit kFlagBits[] = {
    {"MMX", 1, Register::Edx, 23, &CpuFeatures::hasMMX},
    {"SSE", 1, Register::Edx, 25, &CpuFeatures::hasSSE},
    {"SSE2", 1, Register::Edx, 26, &CpuFeatures::hasSSE2},
    {"SSE3", 1, Register::Ecx, 0, &CpuFeatures::hasSSE3},
    {"SSSE3", 1, Register::Ecx, 9, &CpuFeatures::hasSSSE3},
    {"SSE4.1", 1, Register::Ecx, 19, &CpuFeatures::hasSSE41},
    {"SSE4.2", 1, Register::Ecx, 20, &CpuFeatures::hasSSE42},
    {"AVX", 1, Register::Ecx, 28, &CpuFeatures::hasAVX},
    {"FMA3", 1, Register::Ecx, 12, &CpuFeatures::hasFMA3},
    {"x64", kExtended + 1, Register::Edx, 29, &CpuFeatures::hasX64},
    {"SSE4a", kExtended + 1, Register::Ecx, 6, &CpuFeatures::hasSSE4a},
    {"FMA4", kExtended + 1, Register::Ecx, 16, &CpuFeatures::hasFMA4},
    {"XOP", kExtended + 1, Register::Ecx, 11, &CpuFeatures::hasXOP},
};

int CountSet(const CpuFeatures& features) {
  int count = 0;
  for (const FlagBit& entry : kFlagBits) {
    count += (features.*entry.flag) ? 1 : 0;
  }
  return count;
}

TEST(CpuFeatureDecoding, EachBitSetsExactlyItsOwnFlag) {
  for (const FlagBit& entry : kFlagBits) {
    SCOPED_TRACE(entry.name);
    // The highest leaves are exactly the ones that carry flags, which tests the lower edge of both
    // range checks.
    FakeProcessor processor = WithHighestLeaves(1, kExtended + 1);
    CpuidRegisters& registers = processor.leaves[entry.leaf];
    (entry.reg == Register::Ecx ? registers.ecx : registers.edx) = 1u << entry.bit;
    CpuFeatures features;
    DecodeCpuFeatures(processor.Query(), features);
    EXPECT_TRUE(features.*entry.flag);
    // A count of 1 proves that no other row reacts: for MMX, edx is 1u << 23 and the other twelve
    // flags must stay false.
    EXPECT_EQ(CountSet(features), 1);
  }
}

TEST(CpuFeatureDecoding, EachClearBitClearsOnlyItsOwnFlag) {
  for (const FlagBit& entry : kFlagBits) {
    SCOPED_TRACE(entry.name);
    // Highest leaves above those needed must work too, so a decoder that tested for equality would
    // fail here.
    FakeProcessor processor = WithHighestLeaves(0xd, kExtended + 8);
    processor.leaves[1] = {0, 0, 0xffffffffu, 0xffffffffu};
    processor.leaves[kExtended + 1] = {0, 0, 0xffffffffu, 0xffffffffu};
    CpuidRegisters& registers = processor.leaves[entry.leaf];
    (entry.reg == Register::Ecx ? registers.ecx : registers.edx) &= ~(1u << entry.bit);
    CpuFeatures features;
    DecodeCpuFeatures(processor.Query(), features);
    EXPECT_FALSE(features.*entry.flag);
    // Thirteen rows less the one cleared bit.
    EXPECT_EQ(CountSet(features), 12);
  }
}

TEST(CpuFeatureDecoding, HighestBasicLeafZeroLeavesEveryBasicFlagClearAndRefuses) {
  FakeProcessor processor = WithHighestLeaves(0, kExtended + 1);
  // Leaf 1 would report every feature if it were read, so clear flags show that the limit was
  // respected.
  processor.leaves[1] = {0, 0, 0xffffffffu, 0xffffffffu};
  processor.leaves[kExtended + 1].edx = 1u << 29;
  CpuFeatures features;
  DecodeCpuFeatures(processor.Query(), features);
  EXPECT_EQ(processor.asked.count(1), 0u);
  EXPECT_FALSE(features.hasMMX);
  EXPECT_FALSE(features.hasSSE);
  EXPECT_FALSE(features.hasAVX);
  // The two ranges are independent: a basic limit of 0 does not stop the extended leaf from being
  // decoded.
  EXPECT_TRUE(features.hasX64);
#if defined(__i386__) || defined(__x86_64__)
  EXPECT_FALSE(ProcessorCanRunProgram(features));
#endif
}

TEST(CpuFeatureDecoding, HighestBasicLeafIsComparedAsASignedNumber) {
  // As a signed 32-bit number 0x80000001 is -2147483647, below 1, so leaf 1 is skipped; an
  // unsigned comparison would read it. The extended limit stops one short of the flag leaf, so
  // nothing is decoded at all.
  FakeProcessor processor = WithHighestLeaves(0x80000001u, kExtended);
  processor.leaves[1] = {0, 0, 0xffffffffu, 0xffffffffu};
  CpuFeatures features;
  DecodeCpuFeatures(processor.Query(), features);
  EXPECT_EQ(processor.asked.count(1), 0u);
  EXPECT_EQ(CountSet(features), 0);
}

TEST(CpuFeatureDecoding, WithoutTheExtendedLeafTheExtendedFlagsKeepTheirValues) {
  FakeProcessor processor = WithHighestLeaves(1, kExtended);
  processor.leaves[1].edx = (1u << 23) | (1u << 25);
  processor.leaves[kExtended + 1] = {0, 0, 0xffffffffu, 0xffffffffu};
  CpuFeatures features;
  features.hasXOP = true;  // a value from before: not touched
  DecodeCpuFeatures(processor.Query(), features);
  EXPECT_EQ(processor.asked.count(kExtended + 1), 0u);
  EXPECT_FALSE(features.hasX64);
  EXPECT_FALSE(features.hasSSE4a);
  EXPECT_FALSE(features.hasFMA4);
  EXPECT_TRUE(features.hasXOP);
  EXPECT_TRUE(features.hasMMX);
  EXPECT_TRUE(features.hasSSE);
  EXPECT_TRUE(ProcessorCanRunProgram(features));
}

// Decoding must assign each flag, not just switch it on: both leaves are in range but absent from
// the table, so their zero bits have to overwrite the earlier true values.
TEST(CpuFeatureDecoding, ASetFlagIsClearedWhenItsLeafSaysSo) {
  FakeProcessor processor = WithHighestLeaves(1, kExtended + 1);
  CpuFeatures features;
  features.hasMMX = true;
  features.hasX64 = true;
  DecodeCpuFeatures(processor.Query(), features);
  EXPECT_FALSE(features.hasMMX);
  EXPECT_FALSE(features.hasX64);
}

TEST(ProcessorRequirement, NeedsBothMmxAndSse) {
  struct Case {
    bool mmx;
    bool sse;
    bool runs;
  };
  for (const Case& c : {Case{true, true, true}, Case{true, false, false},
                        Case{false, true, false}, Case{false, false, false}}) {
    CpuFeatures features;
    features.hasMMX = c.mmx;
    features.hasSSE = c.sse;
    // SSE2 is set in every case to show that it cannot stand in for a missing MMX or SSE.
    features.hasSSE2 = true;
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_EQ(ProcessorCanRunProgram(features), c.runs) << c.mmx << c.sse;
#else
    EXPECT_TRUE(ProcessorCanRunProgram(features));
#endif
  }
}

#if defined(__x86_64__)
TEST(CpuFeatureDetection, ThisProcessorHasTheBaselineOfX86_64) {
  // Clearing the shared global first keeps results of an earlier detection from satisfying the
  // checks.
  cpuFeatures = CpuFeatures{};
  DetectCpuFeatures();
  EXPECT_TRUE(cpuFeatures.hasX64);
  EXPECT_TRUE(cpuFeatures.hasMMX);
  EXPECT_TRUE(cpuFeatures.hasSSE);
  EXPECT_TRUE(cpuFeatures.hasSSE2);
  EXPECT_TRUE(ProcessorCanRunProgram(cpuFeatures));
}
#endif

}  // namespace
