// The inputs of a batch: the files named, the recordings inside folders (--recursive), the paths of a
// list (--files-from), in sorted order, and a shard's share of them for the array jobs of a cluster.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct BatchInput {
    std::string path;
    // The folder its outputs go to below the batch's: empty, or from --recursive the input's folder
    // below the one named, so that equal names in different folders do not meet.
    std::string subfolder;
};

struct InputSelection {
    std::vector<std::string> paths;  // files, and folders with recursive
    std::string filesFrom;           // a file with one path a line, "-" for standard input; empty: none
    bool nulSeparated = false;       // the list's paths end with NUL instead of a newline
    bool recursive = false;
    std::string outDir;  // never walked into: outputs are never taken as inputs
    size_t shardIndex = 0, shardCount = 1;
};

// The shard "I/N" (I from 0 to N - 1), or nothing when the text is not one.
std::optional<std::pair<size_t, size_t>> ReadShard(const std::string& text);

// The selection's inputs sorted by path, those at positions I modulo N of the whole sorted list for
// shard I of N; or why the selection cannot be read (a folder without --recursive, a list that cannot
// be read).
std::optional<std::string> GatherInputs(const InputSelection& selection, std::vector<BatchInput>& inputs);
