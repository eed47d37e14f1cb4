/*
 * Decides whether two paths lead to the same file and refuses outputs that clash with the input or
 * each other. Existing files are compared by identity; otherwise both paths are resolved to a
 * location and compared as text.
 */
#include "OutputPaths.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Follows a chain of symlinks to where a file is or would be created; then makes it canonical.
fs::path Resolve(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    // The limit ends the walk on links that form a cycle.
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(p, ec)))
            break;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec)
            break;
        // A relative target counts from the folder of the link, not from the working directory.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    // Unlike canonical, this accepts a path whose last parts do not exist yet.
    const fs::path canonical = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : canonical;
}

}  // namespace

bool NameSameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    const bool aExists = ::stat(a.c_str(), &sa) == 0;
    const bool bExists = ::stat(b.c_str(), &sb) == 0;
    // Device and inode also match for hard links, whose paths differ even when resolved.
    if (aExists && bExists)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return Resolve(a) == Resolve(b);
}

std::optional<std::string> CheckOutputPaths(const std::string& input, const std::string& coherent,
                                            const std::string& noise)
{
    if (NameSameFile(coherent, input))
        return "Selected coherent output file is identical with input file.";
    if (NameSameFile(noise, input))
        return "Selected noise output file is identical with input file.";
    if (NameSameFile(coherent, noise))
        return "Selected noise output file is identical with coherent output file.";
    return std::nullopt;
}
