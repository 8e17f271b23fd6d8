// The error log of the OpenCL code: "qlrerror.txt" in the working directory.
//
// Each entry opens the file for appending, writes one line and closes it
// again. Only fixed texts are written (failure numbers and OpenCL error
// names), never build logs or device strings. A log that cannot be written
// loses the entry silently: the OpenCL code never shows its failures. Only a
// regular file is written to: a FIFO, a device or a symbolic link under the
// log's name loses the entry too, at once, without waiting.
#pragma once

// The file name, relative to the process's working directory.
constexpr const char* kErrorLogFileName = "qlrerror.txt";

// Appends text and a line end.
void LogError(const char* text);
// Appends " at line " followed by the number in decimal and a line end.
void LogErrorLine(int number);
// Appends the failure number, then the name of the OpenCL status code.
void LogErrorWithStatus(int number, int status);

// The name of an OpenCL status code: the constant's name for the codes that
// the program's calls report, "NO_ERROR" for 0, "UNKNOWN ERROR" otherwise.
const char* OpenCLErrorName(int code);
