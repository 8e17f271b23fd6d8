// The parts of start-up that other components of the program provide.
#pragma once

class QuenlorFrame;

// Creates the settings panels of the Iterative, Stack and Vellic Averaging
// filters and hands them to the main window, then creates the single OpenCL
// filter object, initialises it and records whether the OpenCL runtime can
// be used. GPU acceleration starts switched off.
void CreateSettingsPanelsAndOpenClFilter(QuenlorFrame& frame);
