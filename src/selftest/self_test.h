// The distribution self-test: instead of installing, the program asks for every diskette and
// checks it against the installation data file. Every discrepancy becomes one line of a log file
// and counts as an error (a listed file is missing, a driver file is no distribution file) or a
// warning (a file nobody lists, an optional file no device uses).
#pragma once

#include <cstdint>

constexpr const char* kDefaultLogFileName = "install.err";

// Runs the test after its two opening questions and shows the outcome; returns when it is over
// or was declined (no log file is made then). logFileName may be null for the default. A log file
// that cannot be made or written, and a diskette request answered with Esc, are fatal.
void RunSelfTest(const char* logFileName);

// The steps of the test, in the order RunSelfTest takes them. Lines go to the open log; the
// counts grow either way.
void CheckDiskettes();
void CheckListedFiles(int16_t diskette);
void CheckUnlistedFiles(int16_t diskette);
void CheckDriverFiles();
void CheckOptionalFilesUsed();

// What the test has found so far.
int16_t SelfTestErrorCount();
int16_t SelfTestWarningCount();
