// libsndfile loaded when a file first needs it, not at start: it pulls FLAC, Vorbis, Opus, Ogg and two
// MPEG libraries in with it, which a run with WAV in and out never uses and a short run would spend
// much of its time loading. These are the library's own functions, with its declarations; each finds
// its namesake in the library at its first call. Every libsndfile function the programs call needs its
// forwarder here (the programs do not link the library, so a missing one fails the link).
#include <sndfile.h>

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace {

// The soname of Debian's libsndfile1, the library the build's headers belong to.
constexpr const char* kLibrary = "libsndfile.so.1";

struct Library {
    void* handle;
    std::string why;  // dlopen's reason when handle is null
};

const Library& Loaded()
{
    static const Library library = [] {
        void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        return Library{handle, handle ? std::string() : std::string(dlerror())};
    }();
    return library;
}

// Calls the library's function of this name, found once; `failed` where the library, or the function
// in it, is missing. Forwarder is the caller itself, which makes each function's slot its own.
template <auto Forwarder, typename Failed, typename... Args> auto Call(const char* name, Failed failed, Args... args)
{
    using Function = std::remove_pointer_t<decltype(Forwarder)>;
    static Function* const real =
        Loaded().handle ? reinterpret_cast<Function*>(dlsym(Loaded().handle, name)) : nullptr;
    using Result = decltype(real(args...));
    return real ? real(args...) : static_cast<Result>(failed);
}

}  // namespace

extern "C" {

SNDFILE* sf_open_virtual(SF_VIRTUAL_IO* io, int mode, SF_INFO* info, void* user)
{
    return Call<&sf_open_virtual>("sf_open_virtual", nullptr, io, mode, info, user);
}

const char* sf_strerror(SNDFILE* file)
{
    if (!Loaded().handle) return Loaded().why.c_str();
    return Call<&sf_strerror>("sf_strerror", "libsndfile has no sf_strerror", file);
}

int sf_error(SNDFILE* file) { return Call<&sf_error>("sf_error", SF_ERR_UNSUPPORTED_ENCODING, file); }

int sf_command(SNDFILE* file, int command, void* data, int size)
{
    return Call<&sf_command>("sf_command", SF_ERR_UNSUPPORTED_ENCODING, file, command, data, size);
}

int sf_format_check(const SF_INFO* info) { return Call<&sf_format_check>("sf_format_check", 0, info); }

sf_count_t sf_seek(SNDFILE* file, sf_count_t frames, int whence)
{
    return Call<&sf_seek>("sf_seek", -1, file, frames, whence);
}

sf_count_t sf_readf_int(SNDFILE* file, int* frames, sf_count_t count)
{
    return Call<&sf_readf_int>("sf_readf_int", 0, file, frames, count);
}

sf_count_t sf_readf_float(SNDFILE* file, float* frames, sf_count_t count)
{
    return Call<&sf_readf_float>("sf_readf_float", 0, file, frames, count);
}

sf_count_t sf_readf_double(SNDFILE* file, double* frames, sf_count_t count)
{
    return Call<&sf_readf_double>("sf_readf_double", 0, file, frames, count);
}

sf_count_t sf_writef_int(SNDFILE* file, const int* frames, sf_count_t count)
{
    return Call<&sf_writef_int>("sf_writef_int", 0, file, frames, count);
}

sf_count_t sf_writef_float(SNDFILE* file, const float* frames, sf_count_t count)
{
    return Call<&sf_writef_float>("sf_writef_float", 0, file, frames, count);
}

sf_count_t sf_writef_double(SNDFILE* file, const double* frames, sf_count_t count)
{
    return Call<&sf_writef_double>("sf_writef_double", 0, file, frames, count);
}

int sf_close(SNDFILE* file) { return Call<&sf_close>("sf_close", SF_ERR_UNSUPPORTED_ENCODING, file); }

}  // extern "C"
