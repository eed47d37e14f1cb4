// Refusing output paths that name the input or each other, however they are spelt, before any
// output is created.
#pragma once

#include <optional>
#include <string>

// Two paths name one file: the same device and inode when both exist, else the same location once
// symlinks (dangling ones too), "." and ".." are resolved.
bool NameSameFile(const std::string& a, const std::string& b);

// The dialog's refusal message for the first clash, or nothing.
std::optional<std::string> CheckOutputPaths(const std::string& input, const std::string& coherent,
                                            const std::string& noise);
