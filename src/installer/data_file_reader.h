// The installation data file reader: "install.dat" on the first diskette is read once, at start-up,
// into the installation data. Every error in the file ends the program through FatalError with
// the line number.
//
// The file is a text of statements "key=value"; block keys are followed by a "{" line and either a
// list (one entry per line, up to a line beginning with "}") or a message (the raw text up to the
// first "}"). A ";" in column 1 starts a comment line, a backslash at the end of a line continues
// it on the next.
#pragma once

#include <cstdint>

namespace crt {
struct File;
}

constexpr const char* kDataFileHeader = "Vorlan Installation Data File V2.00";
// A logical line of the data file holds at most this many characters.
constexpr int kMaxLogicalLine = 1019;

// Reads the file named by drive followed directly by fileName ("A:" and "install.dat") under a
// "Loading Program..." window; SourceDrive becomes drive. Returns with the installation data
// complete; every error ends the program.
void LoadInstallData(const char* drive, const char* fileName);
// Puts the defaults into the installation data and creates DisketteCount empty diskettes.
// SourceDrive is upper-cased, and a letter after B becomes A: diskettes are read from a diskette
// drive unless the data file names another.
void InitGetData();

// The number of "diskette name" lines from the current position to the end of the file, message
// lines included; the position and the line count are unchanged afterwards.
int16_t CountDiskettes(crt::File* file);
// The number of entry lines of the list block that starts at the current position; the position
// and the line count are unchanged afterwards. A block without its "}" line is fatal.
int16_t CountBlockEntries(crt::File* file);
// The next logical line, without leading white space, or null at the end of the file. The text
// stays valid until the next call.
char* ReadLogicalLine(crt::File* file);
