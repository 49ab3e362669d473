// soak_win.cpp -- bench_soak.exe: Fenn.exe's host playing run after run with "Loop demo" on, in a
// window, and what the process holds after each run: memory, GDI objects, handles and threads.
// After the first run (which makes what lasts: the interlude's screen, the CRT chain's buffers at
// both sizes) every figure must stay flat; a figure that grows run after run is a leak.
//
// Each run is the production's own run start (state restored, black lead-in, music started),
// its first two stages (the animation window and the first title sequence, about ten seconds)
// and its end, then the host's interlude and restart, as in the player. The measurements are
// taken on the demo thread as each run begins, so "after run N" includes run N's interlude.
//
// The host shows the setup dialog unless /nogui is given; started without it, the program
// starts itself again with it and passes its output and exit code through.
#include "app/host_win.h"
#include "demo/timeline/production.h"
#include "demo/timeline/production_thread_win.h"

#include <windows.h>
#include <intrin.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr uint32_t kRuns = 6;

struct Resources {
    double workingSetMb;
    double committedMb;  // private committed memory, by a walk of the address space
    double heapKb;       // bytes in use in the process's heaps
    uint32_t gdiObjects;
    uint32_t handles;
    uint32_t threads;
};

Resources first{}, lastSeen{};

double committedPrivateMb()
{
    uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        if (static_cast<const char*>(region.BaseAddress) + region.RegionSize < at)
            break; // wrapped at the top of the address space
    }
    return double(total) / (1024 * 1024);
}

double heapInUseKb()
{
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    uint64_t total = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return double(total) / 1024;
}

// GetGuiResources where the system counts; Wine 8 does not (it answers 0), and there the GDI
// handle table that the process maps (the PEB's GdiSharedHandleTable, entries of 24 bytes with
// the object's type at byte 14, 0 for a free entry) is counted instead.
uint32_t gdiObjects()
{
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted != 0)
        return counted;
    using GetPeb = void* (WINAPI*)();
    const auto getPeb = reinterpret_cast<GetPeb>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetCurrentPeb")));
    if (!getPeb)
        return 0;
    const auto* peb = static_cast<const uint8_t*>(getPeb());
    const auto* table = *reinterpret_cast<const uint8_t* const*>(peb + 0xF8);
    if (!table)
        return 0;
    uint32_t used = 0;
    for (uint32_t i = 0; i < 0x10000; ++i)
        used += table[i * 24 + 14] != 0 ? 1 : 0;
    return used;
}

// GetProcessHandleCount where the system counts; under Wine 8 it answers 0, and the handle
// values (multiples of 4) are tried one by one instead.
uint32_t handleCount()
{
    DWORD counted = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &counted) && counted != 0)
        return counted;
    uint32_t open = 0;
    for (uintptr_t value = 4; value < 0x10000; value += 4) {
        DWORD flags;
        open += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    }
    return open;
}

uint32_t threadCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    uint32_t threads = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        threads += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return threads;
}

Resources measure()
{
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    return {double(memory.WorkingSetSize) / (1024 * 1024), committedPrivateMb(), heapInUseKb(), gdiObjects(),
            handleCount(), threadCount()};
}

void report(uint32_t run, const Resources& r)
{
    std::printf("after run %u: working set %.1f MB, committed %.1f MB, heap %.1f KB, GDI objects %u, handles %u, "
                "threads %u\n", run, r.workingSetMb, r.committedMb, r.heapKb, r.gdiObjects, r.handles, r.threads);
    std::fflush(stdout);
}

// From after the first run to after the last: what each run added on average.
void reportGrowth(uint32_t runs)
{
    const double per = runs > 1 ? 1.0 / (runs - 1) : 0;
    std::printf("per run after the first: working set %+.2f MB, committed %+.2f MB, heap %+.1f KB, "
                "GDI objects %+.1f, handles %+.1f, threads %+.1f\n",
                (lastSeen.workingSetMb - first.workingSetMb) * per, (lastSeen.committedMb - first.committedMb) * per,
                (lastSeen.heapKb - first.heapKb) * per, (double(lastSeen.gdiObjects) - first.gdiObjects) * per,
                (double(lastSeen.handles) - first.handles) * per, (double(lastSeen.threads) - first.threads) * per);
    const bool flat = lastSeen.gdiObjects <= first.gdiObjects && lastSeen.handles <= first.handles &&
                      lastSeen.threads <= first.threads && lastSeen.heapKb <= first.heapKb + 64;
    std::printf("soak: %s\n", flat ? "flat after the first run" : "GROWING after the first run");
    std::fflush(stdout);
}

// The program started again with /nogui, its output going where this one's goes.
int runWithoutDialog()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(path) + L"\" /nogui";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(path, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        std::fprintf(stderr, "soak: cannot start %ls\n", path);
        return 1;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return int(code);
}

} // namespace

DWORD WINAPI productionThreadMain(LPVOID)
{
    static uint32_t runsPlayed = 0; // the demo thread's alone: one exists at a time
    const Resources now = measure();
    report(runsPlayed, now);
    if (runsPlayed == 1)
        first = now;
    lastSeen = now;
    if (runsPlayed == kRuns) {
        reportGrowth(kRuns);
        hostState.loopDemo = 0; // read by the host only after this thread has ended
        endProductionThread();
    }
    ++runsPlayed;
    startProductionRun();
    playStage(1);
    playStage(2);
    playStage(productionStageCount);
    endProductionThread();
}

int main()
{
    if (!hasSwitch(L"/nogui"))
        return runWithoutDialog();
    std::printf("soak: %u runs of the production's start and first two stages, each followed by the interlude\n",
                kRuns);
    std::fflush(stdout);
    hostState.fullscreenAtStart = 0;
    hostState.loopDemo = 1;
    runHost();
}
