// The interpreter: the devices open in this process by name, each a WaveDevice, and the commands
// carried out on them.
#include "Mci.h"

#include "MciCommand.h"
#include "WaveDevice.h"

#include <SDL2/SDL.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct OpenDevice {
    std::string name;
    MCIDEVICEID id = 0;
    MciTimeFormat timeFormat = MciTimeFormat::milliseconds;
    std::unique_ptr<WaveDevice> device;
};

// SDL's audio output is started by the first open and stopped when the process ends, after the
// devices still open (their notifications are dropped: no window waits for them any more).
class DeviceTable {
public:
    ~DeviceTable()
    {
        m_devices.clear();
        if (m_bAudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    MCIERROR Carry(const MciCommand& command, const MciCallback& callback)
    {
        return std::visit([&](const auto& c) { return Carry(c, callback); }, command);
    }

    MCIDEVICEID IdOf(std::string_view name)
    {
        const OpenDevice* open = Find(name);
        return open ? open->id : 0;
    }

private:
    OpenDevice* Find(std::string_view name)
    {
        for (OpenDevice& open : m_devices)
            if (SameMciName(open.name, name)) return &open;
        return nullptr;
    }

    bool StartAudio()
    {
        if (!m_bAudioStarted) {
            // SDL would otherwise take over Ctrl+C and the termination signal from the program.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            m_bAudioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        }
        return m_bAudioStarted;
    }

    MCIERROR Carry(const MciOpen& open, const MciCallback&)
    {
        const std::string& name = open.alias.empty() ? open.element : open.alias;
        if (Find(name)) return MCIERR_DUPLICATE_ALIAS;
        std::unique_ptr<WaveDevice> device;
        if (MCIERROR error = WaveDevice::Open(open.element, device)) return error;
        if (!StartAudio()) return MCIERR_CANNOT_LOAD_DRIVER;
        m_devices.push_back({name, ++m_nLastId, MciTimeFormat::milliseconds, std::move(device)});
        return 0;
    }

    MCIERROR Carry(const MciSetTimeFormat& set, const MciCallback&)
    {
        OpenDevice* open = Find(set.device);
        if (!open) return MCIERR_INVALID_DEVICE_NAME;
        open->timeFormat = set.format;
        return 0;
    }

    MCIERROR Carry(const MciPlay& play, const MciCallback& callback)
    {
        OpenDevice* open = Find(play.device);
        if (!open) return MCIERR_INVALID_DEVICE_NAME;
        WaveDevice& device = *open->device;
        const DWORD from = play.from ? ToFrames(*play.from, *open) : device.Position();
        const DWORD to = play.to ? ToFrames(*play.to, *open) : device.FrameCount();
        std::optional<WaveDevice::Notify> notify;
        if (play.notify) notify = WaveDevice::Notify{callback, open->id};
        return device.Play(from, to, std::move(notify));
    }

    MCIERROR Carry(const MciClose& close, const MciCallback&)
    {
        OpenDevice* open = Find(close.device);
        if (!open) return MCIERR_INVALID_DEVICE_NAME;
        std::unique_ptr<WaveDevice> device = std::move(open->device);
        std::erase_if(m_devices, [open](const OpenDevice& d) { return &d == open; });
        device->Close();
        return 0;
    }

    // Milliseconds round down to the frame that starts in them.
    static DWORD ToFrames(DWORD position, const OpenDevice& open)
    {
        if (open.timeFormat == MciTimeFormat::samples) return position;
        const uint64_t frames = uint64_t{position} * open.device->SampleRate() / 1000;
        return static_cast<DWORD>(std::min<uint64_t>(frames, UINT32_MAX));
    }

    std::vector<OpenDevice> m_devices;
    MCIDEVICEID m_nLastId = 0;
    bool m_bAudioStarted = false;
};

// Commands come from one thread; the lock only keeps a stray call from another thread safe.
std::mutex g_tableMutex;

DeviceTable& Table()
{
    static DeviceTable table;
    return table;
}

}  // namespace

MCIERROR mciSendStringA(const char* command, char* returnString, UINT returnLength, const MciCallback& callback)
{
    if (returnString && returnLength > 0) returnString[0] = '\0';
    if (!command) return MCIERR_MISSING_COMMAND_STRING;
    const MciParsed parsed = ParseMciCommand(command);
    if (parsed.error) return parsed.error;
    std::lock_guard lock(g_tableMutex);
    return Table().Carry(parsed.command, callback);
}

MCIDEVICEID mciGetDeviceIDA(const char* device)
{
    if (!device) return 0;
    std::lock_guard lock(g_tableMutex);
    return Table().IdOf(device);
}
