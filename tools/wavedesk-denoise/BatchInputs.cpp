/*
 * Turns a batch's selection into the sorted list of files one process works on. GatherInputs joins
 * the named paths with those of a list, replaces each folder by the recordings Walk finds in it,
 * sorts the whole and keeps one shard's share. Functions that can fail return the message, and an
 * empty optional means success.
 */
#include "BatchInputs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

namespace fs = std::filesystem;

namespace {

// The names a folder's walk takes as recordings; everything else in it is left alone.
const std::set<std::string> kAudioExtensions = {".wav",  ".wave", ".flac", ".aif", ".aiff", ".aifc", ".w64",
                                                ".rf64", ".caf",  ".ogg",  ".oga", ".opus", ".mp3"};

bool IsRecordingName(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return kAudioExtensions.count(extension) > 0 && path.filename().string().front() != '.';
}

std::optional<std::string> ReadList(const std::string& source, bool nulSeparated, std::vector<std::string>& paths)
{
    std::ifstream file;
    if (source != "-") {
        file.open(source, std::ios::binary);
        if (!file) return "--files-from: " + source + " cannot be read: " + std::strerror(errno) + ".";
    }
    std::istream& in = source == "-" ? std::cin : file;
    for (std::string line; std::getline(in, line, nulSeparated ? '\0' : '\n');) {
        // Lists with CRLF line ends would otherwise give names ending in a carriage return. In a
        // NUL list that character belongs to the name.
        if (!nulSeparated && !line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) paths.push_back(line);
    }
    // Only bad() tells a read error; the normal end of the list sets the fail bit too.
    if (in.bad())
        return "--files-from: " + (source == "-" ? std::string("standard input") : source) +
               " could not be read to its end.";
    return std::nullopt;
}

// The recordings below folder, each with its folder relative to it; the batch's own folder is skipped.
std::optional<std::string> Walk(const std::string& folder, const std::string& outDir, std::vector<BatchInput>& inputs)
{
    std::error_code ec;
    const fs::path root(folder);
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    if (ec) return folder + " cannot be read: " + ec.message() + ".";
    for (; it != end; it.increment(ec)) {
        if (ec) return folder + " cannot be read to its end: " + ec.message() + ".";
        const fs::path& path = it->path();
        if (it->is_directory(ec)) {
            // Hidden folders and the output folder are passed over with all they hold.
            if (path.filename().string().front() == '.' || (!outDir.empty() && fs::equivalent(path, outDir, ec)))
                it.disable_recursion_pending();
            continue;
        }
        // For root rec, the file rec/day1/a.wav gets the subfolder day1.
        if (it->is_regular_file(ec) && IsRecordingName(path))
            inputs.push_back({path.string(), path.parent_path().lexically_relative(root).string()});
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<size_t, size_t>> ReadShard(const std::string& text)
{
    size_t index = 0, count = 0;
    int used = 0;
    // %n must reach the end of the text, so 1/4x is refused. The digit test stops the leading
    // blanks and signs that %zu accepts; an empty text already fails the count before front() is
    // called.
    if (std::sscanf(text.c_str(), "%zu/%zu%n", &index, &count, &used) != 2 || used != static_cast<int>(text.size()) ||
        !std::isdigit(static_cast<unsigned char>(text.front())) || count == 0 || index >= count)
        return std::nullopt;
    return std::make_pair(index, count);
}

std::optional<std::string> GatherInputs(const InputSelection& selection, std::vector<BatchInput>& inputs)
{
    std::vector<std::string> paths = selection.paths;
    if (!selection.filesFrom.empty())
        if (auto why = ReadList(selection.filesFrom, selection.nulSeparated, paths)) return why;
    std::vector<BatchInput> all;
    for (const std::string& path : paths) {
        std::error_code ec;
        // A path that does not exist also passes as a file here.
        if (!fs::is_directory(path, ec)) {
            all.push_back({path, ""});
            continue;
        }
        if (!selection.recursive) return path + " is a folder; --recursive splits the recordings in it and below it.";
        if (auto why = Walk(path, selection.outDir, all)) return why;
    }
    // Folder order can differ between machines, so shards agree on positions only after sorting.
    std::sort(all.begin(), all.end(), [](const BatchInput& a, const BatchInput& b) { return a.path < b.path; });
    // Emptied only now, so a failed call leaves the caller's list alone.
    inputs.clear();
    // Of five inputs, shard 1 of 2 takes positions 1 and 3. The count must not be 0, or the loop
    // would not advance.
    for (size_t i = selection.shardIndex; i < all.size(); i += selection.shardCount) inputs.push_back(all[i]);
    return std::nullopt;
}
