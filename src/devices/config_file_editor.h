// Editors of the product's configuration file and of the graphics driver list cgi.cfg.
//
// A configuration file is text: a header line, then entries ("key=value") grouped under section
// headers ("[name]"). Lines are read in pieces of at most kIniLineLength characters; only the first
// piece of a longer line can be a section header or an entry of a key, and the pieces of a line
// always stay together. Every edit writes a complete new copy as "tempfile" in the destination
// directory, deletes the old file and gives the copy its name, so a full disk leaves the old file
// as it was; a read-only target or a failed rename is fatal (the driver list and a whole-file
// section transfer report a read-only target as a file error).
#pragma once

#include <cstdint>

constexpr const char* kIniHeader = "Vorlan INI File Version 4.00";
constexpr int kIniLineLength = 255;
constexpr int kIniLineBytes = kIniLineLength + 1;
constexpr const char* kTempFileName = "tempfile";
constexpr const char* kCgiConfigName = "cgi.cfg";
// The graphics driver that stays last in cgi.cfg, and the form of its line: "DRIVER=" and the
// driver's path in the destination directory, with its switch.
constexpr const char* kCgiBaseDriver = "GSSCGI.SYS";
constexpr const char* kCgiBaseDriverLine = "DRIVER=%s";
constexpr const char* kCgiBaseDriverArgs = "GSSCGI.SYS /T";

// Results of the editors.
constexpr int16_t kEditDone = 0;
constexpr int16_t kEditFileError = 1;         // cannot open or create a file, or an I/O error
constexpr int16_t kSectionSourceMissing = 6;  // the source file of a section transfer
constexpr int16_t kEditTargetMissing = 9;     // the file to edit

// Returns only when line (the first line of a file, its line end included) equals header; any
// difference ends the program with "Non .ini file or incorrect version:".
void CheckIniHeader(const char* line, const char* header);

// 1 when line is a section header ("[" first), of section `name` (any case, up to the first "]")
// when one is given; else 0.
int16_t IsSectionLine(const char* line, const char* name);

// Sets the entry of key (such as "vkx=", matched as a prefix in any case) in section of the
// configuration file at path to newLine: the first entry of the key inside the section is
// replaced; without one newLine closes the section; without the section it is added at the end.
// Every section header of the result is preceded by exactly one blank line; other blank lines go.
// Shows "Updating Configuration File" meanwhile. kEditDone, kEditFileError, kEditTargetMissing.
int16_t ReplaceAddIniLine(const char* path, const char* key, const char* section,
                          const char* newLine);

// Removes section (its header and its lines) from drive + dir + file; everything else stays.
// kEditDone, kEditFileError, kEditTargetMissing.
int16_t FOpenForSectionAdd(const char* drive, const char* dir, const char* file,
                           const char* section);

// Transfers the lines of srcSection of srcDrive + "\" + srcFile (without srcSection: its lines up
// to the first section header) into destDrive + destDir + destFile. With destSection they replace
// that section's lines (addMode clear) or stand in front of them (addMode set), the section being
// added when missing; without it they replace the whole file or are appended to it. A srcSection
// the source lacks is fatal. kEditDone, kEditFileError, kSectionSourceMissing.
int16_t SectionCopy(const char* srcDrive, const char* srcFile, const char* srcSection,
                    const char* destDrive, const char* destDir, const char* destFile,
                    const char* destSection, uint8_t addMode);

// Copies a file named in the installation data file: "name" is the whole file (InstFileCopy with
// keepOpen), "name[section]" one section in replace mode and "name<section>" in add mode
// (SectionCopy). Returns the result of the one it called.
int16_t CopyFileOrSection(const char* srcDrive, const char* srcName, const char* destDrive,
                          const char* destDir, const char* destName, uint8_t keepOpen);

// Registers the first driver of files (names joined by "+") in cgi.cfg of the destination
// directory, in front of the GSSCGI.SYS line, which stays last; a driver listed already (in any
// case) is not added again. kEditDone, or kEditFileError when cgi.cfg cannot be opened or its new
// copy cannot be written (the list then stays as it was).
int16_t AddCgiDriverLine(const char* files);
