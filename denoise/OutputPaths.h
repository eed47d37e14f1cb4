// Refusing output paths that name the input or each other, however they are spelt, before any
// output is created or truncated.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Where path leads once its chain of symlinks (dangling ones too), "." and ".." are resolved: the
// file that is or would be written.
std::filesystem::path ResolvedPath(const std::string& path);

// Two paths name one file: the same device and inode when both exist, else the same resolved path.
bool NameSameFile(const std::string& a, const std::string& b);

enum class OutputFile { coherent, noise };

// The refusal of path as the chosen output file `which`, or nothing: longer than a path of the
// parameter record can hold ("Please enter no more than 255 characters."), the input file, the
// other output (pass an empty otherPath when that one is not chosen yet), or a target refused by
// CheckOutputTarget.
std::optional<std::string> CheckOutputChoice(OutputFile which, const std::string& path, const std::string& inputPath,
                                             const std::string& otherPath);

// The refusal of the first clash among the three paths of a run (their lengths unchecked), or nothing.
std::optional<std::string> CheckOutputPaths(const std::string& input, const std::string& coherent,
                                            const std::string& noise);

// Why target cannot take an output, or nothing: its way leads through a symlink that the kernel
// would not follow for this user (another user's link in a shared sticky folder); it exists
// (through symlinks) and is not a regular file (a FIFO would block the run, and an output renamed
// over a device or folder would replace it), or the user could not write it; or the output could
// not be renamed into its folder (no right to change the folder, or another user's file in a sticky
// one). Checked before a run and again before its outputs are put in place.
std::optional<std::string> CheckOutputTarget(const std::string& target);
