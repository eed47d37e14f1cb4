#include "OutputPaths.h"

#include "DenoiseRules.h"
#include "platform/base/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

fs::path ResolvedPath(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    const fs::path canonical = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : canonical;
}

bool NameSameFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    const bool aExists = ::stat(a.c_str(), &sa) == 0;
    const bool bExists = ::stat(b.c_str(), &sb) == 0;
    if (aExists && bExists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return ResolvedPath(a) == ResolvedPath(b);
}

namespace {

// The refusal of path as output `which` when it names the input or the other output.
std::optional<std::string> Clash(OutputFile which, const std::string& path, const std::string& inputPath,
                                 const std::string& otherPath)
{
    const bool coherent = which == OutputFile::coherent;
    if (NameSameFile(path, inputPath)) return coherent ? kMsgCoherentIsInput : kMsgNoiseIsInput;
    if (!otherPath.empty() && NameSameFile(path, otherPath))
        return coherent ? kMsgCoherentIsNoise : kMsgNoiseIsCoherent;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckOutputChoice(OutputFile which, const std::string& path, const std::string& inputPath,
                                             const std::string& otherPath)
{
    if (path.size() > kMaxPathChars) return MaxCharsMessage(kMaxPathChars);
    if (auto refusal = Clash(which, path, inputPath, otherPath)) return refusal;
    return CheckOutputTarget(path);
}

std::optional<std::string> CheckOutputPaths(const std::string& input, const std::string& coherent,
                                            const std::string& noise)
{
    if (auto refusal = Clash(OutputFile::coherent, coherent, input, {})) return refusal;
    return Clash(OutputFile::noise, noise, input, coherent);
}

namespace {

// Whether the kernel would follow the symlink link in its folder dir under the rule that protects
// shared sticky folders: a link in a sticky, world-writable folder is followed only when it is the
// user's own or the folder's owner's.
bool KernelWouldFollow(const fs::path& link, const fs::path& dir)
{
    struct stat folder {
    }, own{};
    if (::stat(dir.c_str(), &folder) != 0 || ::lstat(link.c_str(), &own) != 0)
        return true;  // nothing to decide on; the open says what is wrong
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || own.st_uid == ::geteuid() || own.st_uid == folder.st_uid;
}

// The first symlink on the way to path, in any of its components, that the kernel would refuse to
// follow; our own resolving follows links in user space, where that rule does not apply.
std::optional<fs::path> ForeignSymlink(const std::string& path)
{
    std::error_code ec;
    fs::path pending = fs::absolute(path, ec);
    for (int hops = 0; hops < 40; ++hops) {
        fs::path done = pending.root_path();
        bool followed = false;
        for (auto part = std::next(pending.begin()); part != pending.end() && !followed; ++part) {
            if (part->empty() || *part == ".") continue;
            if (*part == "..") {
                done = done.parent_path();
                continue;
            }
            const fs::path next = done / *part;
            if (!fs::is_symlink(fs::symlink_status(next, ec)))
                done = next;
            else if (!KernelWouldFollow(next, done))
                return next;
            else {
                const fs::path target = fs::read_symlink(next, ec);
                if (ec) return std::nullopt;
                fs::path rest = target.is_absolute() ? target : done / target;
                for (auto after = std::next(part); after != pending.end(); ++after) rest /= *after;
                pending = rest;
                followed = true;
            }
        }
        if (!followed) return std::nullopt;
    }
    return std::nullopt;  // a loop of links: opening it fails with its own reason
}

std::string Reason(int osError) { return std::strerror(osError); }

}  // namespace

std::optional<std::string> CheckOutputTarget(const std::string& target)
{
    if (auto link = ForeignSymlink(target)) {
        std::error_code ec;
        const std::string what = *link == fs::absolute(target, ec).lexically_normal()
                                     ? target + " is"
                                     : target + " leads through " + link->string() + ",";
        return what +
               " a symbolic link of another user in a shared folder, which is not followed; choose another name.";
    }
    if (const std::string what = NotRegularFile(target); !what.empty())
        return target + " is " + what + "; outputs must be regular files.";
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        st.st_mode = 0;  // a missing file is created; other reasons show when it is
    else if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return target + " cannot be written: " + Reason(errno) + ".";

    // The output is renamed into place: that takes the right to change the folder, and in a sticky
    // folder an existing file of another user's can only be replaced by the folder's owner.
    const fs::path folder = ResolvedPath(target).parent_path();
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        return std::nullopt;  // a missing folder is reported by the creation, as a missing file
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return target + " cannot be replaced: its folder " + folder.string() + " cannot be written (" + Reason(errno) +
               ").";
    const uid_t user = ::geteuid();
    if (S_ISREG(st.st_mode) && (dir.st_mode & S_ISVTX) && user != 0 && st.st_uid != user && dir.st_uid != user)
        return target +
               " cannot be replaced: it belongs to another user in a folder where only a file's owner may replace it.";
    return std::nullopt;
}
