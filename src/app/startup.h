// The start-up sequence after the main window is built.
#pragma once

struct CpuFeatures;
class QuenlorFrame;

// Runs the steps that follow the construction of the main window, in their
// required order: refuse a processor without MMX or SSE (a message, then
// the window is closed and false returned); create the filter settings
// panels and the OpenCL object; at the first start in the working directory
// write the settings file and offer the video tutorial; show the window.
bool RunStartup(QuenlorFrame& frame, const CpuFeatures& features);
