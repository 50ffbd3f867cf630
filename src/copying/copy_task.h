// The "Copy Program Files" task and the diskette handling it shares with the device installation
// and the self-test: each diskette is asked for in turn and recognised by its DOS volume label, its
// required files are copied under the File Copying Status dialog, and optional driver files are
// fetched from whichever diskette lists them.
//
// Results are CopyResult values (copying/file_copier.h); kCopyCancelled is never reported to the
// user, the task just ends.
#pragma once

#include <cstdint>

// IdentifiedDiskette before any diskette has been checked: the program was started from the first
// diskette, so it is taken to be in the drive already.
constexpr int16_t kFirstDiskette = 0;
constexpr int16_t kNoDisketteFound = -1;
// A diskette prompt answered with Enter.
constexpr int16_t kDisketteReady = 0;

// After this many prompts without the right label the user is offered to copy from whatever
// diskette is in the drive.
constexpr int kDisketteTries = 3;

// The index of the diskette last recognised in the source drive (kNoDisketteFound when the last
// check recognised none). It lives for the whole run, across tasks.
int16_t& IdentifiedDiskette();

// Copies one distribution file to the destination: the signature of InstFileCopy and of the device
// layer's copier, which also understands section suffixes ("name[section]", "name<section>").
using DistributionFileCopier = int16_t (*)(const char* srcDrive, const char* srcName,
                                           const char* destDrive, const char* destDir,
                                           const char* destName, uint8_t keepOpen);

// The main menu's "Copy Program Files". enabled holds the menu's six item flags; a complete copy
// enables the three device items and clears their done flags, since the drivers must be installed
// again over new program files.
void RunCopyTask(uint8_t* enabled);
// Every diskette with required files, in table order, until one does not end in kCopyDone.
int16_t CopyProgramFiles();
// Copies count files from the source drive's root under the status dialog; destinations entries
// may be null (the source name is used). Esc before a file gives kCopyCancelled.
int16_t CopyDisketteFiles(const char* const* sources, const char* const* destinations,
                          int16_t count);

// Asks for diskette index in drive until its volume label is seen (a diskette known to be in the
// drive is not asked for). After kDisketteTries misses the user may go on with the diskette in
// the drive. kDisketteReady, or kCopyCancelled for Esc.
int16_t PromptForDiskette(const char* drive, int16_t index);
// A diskette without a volume label: asked for every time, until the drive can be read.
int16_t PromptForUnlabelledDiskette(const char* drive, int16_t index);
// Reads the label of the diskette in drive and stores the index of the diskette that carries it
// (any letter case) in IdentifiedDiskette, or kNoDisketteFound; returns it.
int16_t IdentifyDiskette(const char* drive);

// The index of the first diskette listing name among its optional, then its required files (any
// letter case; a section suffix in square or angle brackets is ignored), or kNoDisketteFound.
int16_t FindDistributionFile(const char* name);

// Copies the files of a device: sources and destinations are names joined by "+" (destinations
// may be null or shorter; a missing name means the source's). Stops at the first result that is
// not kCopyDone and returns it.
int16_t CopyOptionalFiles(const char* sources, const char* destinations,
                          DistributionFileCopier copier);
// Asks for the diskette listing source and copies it with copier (InstFileCopy when null) under a
// "Copying:" window. A source or destination "nul" (any case) is nothing to copy; a source no
// diskette lists is fatal.
int16_t CopyOptionalFile(const char* source, const char* destination,
                         DistributionFileCopier copier);

// 1 when name is found in the destination directory, else 0.
int16_t DestinationFileExists(const char* name);
