/*
 * Compares output paths with the input and with each other by the file they reach, and returns a
 * refusal text or nothing. Single choices and whole runs share Clash, which rests on NameSameFile
 * and, unless both files exist, on ResolvedPath. Nothing here opens or creates a file.
 */
#include "OutputPaths.h"

#include "DenoiseRules.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

fs::path ResolvedPath(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    // weakly_canonical keeps the name of a dangling link, so links in the last component are
    // followed here first; the limit of 40 ends a cycle.
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(p, ec)))
            break;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec)
            break;
        // A relative target counts from the link's folder: /a/l pointing to ../b/x becomes
        // /a/../b/x.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    const fs::path canonical = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : canonical;
}

bool NameSameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    const bool aExists = ::stat(a.c_str(), &sa) == 0;
    const bool bExists = ::stat(b.c_str(), &sb) == 0;
    // Device and inode also match hard links, which comparing paths would miss.
    if (aExists && bExists)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return ResolvedPath(a) == ResolvedPath(b);
}

namespace {

// The refusal of path as output `which` when it names the input or the other output.
std::optional<std::string> Clash(OutputFile which, const std::string& path, const std::string& inputPath,
                                 const std::string& otherPath)
{
    const bool coherent = which == OutputFile::coherent;
    if (NameSameFile(path, inputPath))
        return coherent ? kMsgCoherentIsInput : kMsgNoiseIsInput;
    if (!otherPath.empty() && NameSameFile(path, otherPath))
        return coherent ? kMsgCoherentIsNoise : kMsgNoiseIsCoherent;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckOutputChoice(OutputFile which, const std::string& path, const std::string& inputPath,
                                             const std::string& otherPath)
{
    if (path.size() > kMaxPathChars)
        return MaxCharsMessage(kMaxPathChars);
    return Clash(which, path, inputPath, otherPath);
}

std::optional<std::string> CheckOutputPaths(const std::string& input, const std::string& coherent,
                                            const std::string& noise)
{
    if (auto refusal = Clash(OutputFile::coherent, coherent, input, {}))
        return refusal;
    // The first call compared coherent with the input only, so the two outputs are compared here.
    return Clash(OutputFile::noise, noise, input, coherent);
}

std::optional<std::string> CheckOutputTarget(const std::string& target)
{
    struct stat st {};
    // stat follows links, so a link to a folder is refused like the folder.
    if (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;  // a missing file is created; other reasons show when it is
    const char* what = S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a FIFO" : "not a regular file";
    return target + " is " + what + "; outputs must be regular files.";
}
