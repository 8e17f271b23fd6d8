// The numbers under which the OpenCL code logs each of its failure points.
// They identify the failing step in "qlrerror.txt" and never change.
#pragma once

namespace failurepoint {

// Device selection.
constexpr int kCreateContext = 227;
constexpr int kCreateCommandQueue = 233;

// Building one kernel.
constexpr int kCreateProgram = 1819;
constexpr int kCreateKernel = 1875;
constexpr int kReleaseProgram = 1882;

// The ten kernels, in build order.
constexpr int kBuildRgb2YCrCb = 317;
constexpr int kBuildYCrCb2Rgb = 330;
constexpr int kBuildMedian = 342;
constexpr int kBuildWeightedMean = 354;
constexpr int kBuildClear = 378;
constexpr int kBuildEstimate = 390;
constexpr int kBuildReduce = 402;
constexpr int kBuildSigma = 414;
constexpr int kBuildThreshold = 426;
constexpr int kBuildResidual = 438;

// The pipeline: buffers.
constexpr int kCreateRgbInput = 673;
constexpr int kCreateYPlane = 681;
constexpr int kCreateCrPlane = 689;
constexpr int kCreateCbPlane = 697;
constexpr int kWriteRgbInput = 705;
constexpr int kCreateWorkPlaneA = 760;
constexpr int kCreateWorkPlaneB = 768;
constexpr int kCreateBandSums = 776;
constexpr int kCreateBandCounts = 783;
constexpr int kCreatePartialSums = 790;
constexpr int kCreatePartialCounts = 797;
constexpr int kCreateRgbOutput = 1213;

// The pipeline: per kernel, the numbers of setting arguments 0, 1, ... and
// of the launch, in that order. The two-dimensional kernels' last two
// arguments, the image's width and height, came with launches rounded up
// beyond the image; their numbers sit just after the argument before them.
constexpr int kRgb2YCrCb[] = {713, 721, 729, 737, 745};
constexpr int kMedian[] = {842, 849, 856, 857, 858, 863};
constexpr int kWeightedMean[] = {876, 883, 890, 891, 892, 897};
constexpr int kClear[] = {909, 916, 923};
constexpr int kEstimate[] = {936, 943, 950, 957, 964, 971, 972, 973, 978};
constexpr int kReduce[] = {989, 996, 1003, 1010, 1017, 1024, 1031};
constexpr int kSigma[] = {1042, 1049, 1056};
constexpr int kThreshold[] = {1115, 1122, 1129, 1136, 1143, 1150, 1157, 1164};
constexpr int kResidual[] = {1178, 1185, 1192};
constexpr int kYCrCb2Rgb[] = {1220, 1228, 1236, 1244, 1252};

}  // namespace failurepoint
