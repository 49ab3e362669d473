// crt_gpu_win.cpp -- the CRT chain on Direct3D 11: buffers, uploads, the passes of the compute
// shader and the readback of the picture.
//
// All resources are plain buffers of 32-bit words; no textures. They are made on first use and
// made again only when a size changes (a new output size, or the switch between the demo frame
// and the interlude screen), and live until releaseCrtResources(). The first failure latches:
// every later run fails at once until the resources are released, and each failure takes the
// presenter's fatal path; a shortage of memory says so instead of blaming the device.
#include <windows.h>
#include <d3dcompiler.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/crt/crt_frame.h"
#include "render/crt/crt_gpu_host_win.h"
#include "render/crt/crt_passes.h"
#include "render/crt/crt_shader_code.h"

namespace {

struct GpuBuffer {
    ID3D11Buffer* buffer = nullptr;
    ID3D11ShaderResourceView* view = nullptr;        // null for staging buffers
    ID3D11UnorderedAccessView* writeView = nullptr;  // only for buffers a pass writes
    uint32_t size = 0;                               // bytes
    bool holdsSent = false;  // holds what the matching copy in SentInputs says
};

// The map on the device: four words per output pixel, index and weights as in CrtMapEntry and
// one unused, so the final resample fetches an entry at once as a uint4 (Wine 8 does not read
// three-word elements correctly).
constexpr uint64_t kMapWordsOnDevice = 4;

// The map is packed and sent a slice at a time, so the processor never holds a second copy of
// it: 65,536 entries (1 MiB) per slice.
constexpr uint64_t kMapEntriesPerUpload = 65536;

// Every Direct3D 11 device accepts a resource of this size (D3D11_REQ_RESOURCE_SIZE_IN_MEGABYTES_
// EXPRESSION_A_TERM); a larger buffer it refuses is too large for it, not a broken device.
constexpr uint64_t kSizeEveryDeviceAccepts = 128ull << 20;

// How long, on each side of the time the last run's wait took (and at first), the readback
// asks the device between yields of the processor rather than between sleeps. A sleep lasts a
// millisecond or more: a chain that finishes just after the ask would wait it out.
constexpr int64_t kYieldingMicroseconds = 1500;

enum class GpuBufferKind {
    Input,    // shader-resource view over R32_UINT words
    Output,   // ... and an unordered-access view
    Raw,      // raw shader-resource view, for the byte-wide palette indices
    Quads,    // shader-resource view over R32G32B32A32_UINT elements, for the map
    Readback, // staging, read by the processor
};

// Copies of the inputs as last sent to the device. Under Wine every UpdateSubresource costs a
// trip through its command thread and the GL driver, so an input equal to what its buffer
// already holds is not sent again; comparing a few kilobytes on the processor is far cheaper.
struct SentInputs {
    uint32_t palette[256];
    CrtParams params;
    bool paramsSent;
    uint8_t* indices;    // indexedBuffer.size bytes, as packed for the upload
    uint32_t* chroma;    // column offsets, then row offsets
    uint32_t* history;   // the padded history the device's history buffer holds
    size_t size;         // bytes of the block that indices points to
};

struct CrtGpu {
    GpuBuffer work[4];        // padded working pictures
    GpuBuffer historyBuffer;  // the persistence history as uploaded
    GpuBuffer historyReadback;
    GpuBuffer resultBuffer;   // the output picture
    GpuBuffer resultReadback;
    GpuBuffer mapBuffer;
    GpuBuffer chromaBuffer;   // column offsets, then row offsets
    GpuBuffer paletteBuffer;
    GpuBuffer indexedBuffer;  // source indices, rows back to back, padded to whole words
    ID3D11ComputeShader* shaders[kCrtOperationCount] = {};  // one per operation the chain runs
    ID3D11Buffer* paramsBuffer = nullptr;
    ID3D11Query* finished = nullptr;  // event query ended after the last copy of a run
    uint8_t* scratch = nullptr;  // packing area for the index uploads and a slice of the map
    size_t scratchSize = 0;
    SentInputs sent = {};
    uint32_t uploadedGeneration = 0;
    uint64_t deviceBytes = 0;     // the buffers' sizes, for the memory figures
    uint64_t peakDeviceBytes = 0;
    bool failed = false;      // latched until releaseCrtResources()
    bool lastRunOk = false;
    int64_t lastWaitTicks = 0; // how long the last readback waited for the device
};

// Why the resources could not be made.
enum class ResourceResult {
    Ready,
    OutOfMemory, // the processor's or the device's memory, or a buffer too large for the device
    Failed,      // anything else: the device is not usable
};

CrtGpu crtGpu;

template <typename T>
void releaseCom(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

void releaseGpuBuffer(GpuBuffer& b)
{
    releaseCom(b.writeView);
    releaseCom(b.view);
    releaseCom(b.buffer);
    crtGpu.deviceBytes -= b.size;
    b.size = 0;
    b.holdsSent = false;
}

ResourceResult ensureGpuBuffer(ID3D11Device* device, GpuBuffer& b, uint64_t size, GpuBufferKind kind)
{
    if (b.buffer && b.size == size)
        return ResourceResult::Ready;
    releaseGpuBuffer(b);
    if (size == 0)
        return ResourceResult::Failed;
    if (size > UINT32_MAX)
        return ResourceResult::OutOfMemory;

    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = static_cast<UINT>(size);
    if (kind == GpuBufferKind::Readback) {
        desc.Usage = D3D11_USAGE_STAGING;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    } else {
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        if (kind == GpuBufferKind::Output)
            desc.BindFlags |= D3D11_BIND_UNORDERED_ACCESS;
        if (kind == GpuBufferKind::Raw)
            desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    }
    const HRESULT created = device->CreateBuffer(&desc, nullptr, &b.buffer);
    if (FAILED(created))
        return created == E_OUTOFMEMORY || size > kSizeEveryDeviceAccepts ? ResourceResult::OutOfMemory
                                                                          : ResourceResult::Failed;
    bool ok = true;
    const UINT words = static_cast<UINT>(size / 4);
    if (kind != GpuBufferKind::Readback) {
        D3D11_SHADER_RESOURCE_VIEW_DESC view = {};
        view.Format = kind == GpuBufferKind::Raw       ? DXGI_FORMAT_R32_TYPELESS
                      : kind == GpuBufferKind::Quads ? DXGI_FORMAT_R32G32B32A32_UINT
                                                     : DXGI_FORMAT_R32_UINT;
        view.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
        view.BufferEx.FirstElement = 0;
        view.BufferEx.NumElements = kind == GpuBufferKind::Quads ? words / 4 : words;
        view.BufferEx.Flags = kind == GpuBufferKind::Raw ? D3D11_BUFFEREX_SRV_FLAG_RAW : 0;
        ok = SUCCEEDED(device->CreateShaderResourceView(b.buffer, &view, &b.view));
    }
    if (ok && kind == GpuBufferKind::Output) {
        D3D11_UNORDERED_ACCESS_VIEW_DESC view = {};
        view.Format = DXGI_FORMAT_R32_UINT;
        view.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        view.Buffer.FirstElement = 0;
        view.Buffer.NumElements = words;
        ok = SUCCEEDED(device->CreateUnorderedAccessView(b.buffer, &view, &b.writeView));
    }
    if (!ok) {
        releaseCom(b.writeView);
        releaseCom(b.view);
        releaseCom(b.buffer);
        return ResourceResult::Failed;
    }
    b.size = static_cast<uint32_t>(size);
    crtGpu.deviceBytes += b.size;
    crtGpu.peakDeviceBytes = std::max(crtGpu.peakDeviceBytes, crtGpu.deviceBytes);
    return ResourceResult::Ready;
}

// The system's HLSL compiler, loaded from the system folder when a shader has to be compiled
// here, and freed once the shaders are made (its blobs must be released before that).
class SystemCompiler {
public:
    ~SystemCompiler()
    {
        if (library_)
            FreeLibrary(library_);
    }

    // Compiles the pass operation from the HLSL the program carries; null when there is no
    // compiler or it fails.
    ID3DBlob* compile(uint32_t operation)
    {
        if (!library_ && !triedLoading_) {
            triedLoading_ = true;
            library_ = LoadLibraryExW(L"d3dcompiler_47.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (library_)
                compile_ = reinterpret_cast<decltype(&D3DCompile)>(
                    reinterpret_cast<void*>(GetProcAddress(library_, "D3DCompile")));
        }
        if (!compile_)
            return nullptr;
        char value[4];
        std::snprintf(value, sizeof value, "%u", operation);
        const D3D_SHADER_MACRO defines[] = {{kCrtOperationMacro, value}, {nullptr, nullptr}};
        const char* source = crtShaderSource();
        ID3DBlob* code = nullptr;
        ID3DBlob* messages = nullptr;
        const HRESULT result = compile_(source, std::strlen(source), "crt.hlsl", defines, nullptr, "main", "cs_5_0",
                                        D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code,
                                        &messages);
        releaseCom(messages);
        if (FAILED(result))
            releaseCom(code);
        return code;
    }

private:
    HMODULE library_ = nullptr;
    decltype(&D3DCompile) compile_ = nullptr;
    bool triedLoading_ = false;
};

// The shader of one pass from the bytecode built with the program. Its container was built
// and checked here, never by Windows itself; should a runtime refuse it, the same HLSL is
// compiled by the system's own compiler, part of Windows 10 and later, and tried once more. The
// arithmetic is integer only, so the pictures are the same to the bit.
bool createShader(ID3D11Device* device, uint32_t operation, SystemCompiler& compiler, ID3D11ComputeShader** shader)
{
    const CrtShaderCode code = crtShaderCode(operation);
    if (SUCCEEDED(device->CreateComputeShader(code.bytecode, code.size, nullptr, shader)))
        return true;
    ID3DBlob* compiled = compiler.compile(operation);
    if (!compiled)
        return false;
    const bool created = SUCCEEDED(
        device->CreateComputeShader(compiled->GetBufferPointer(), compiled->GetBufferSize(), nullptr, shader));
    compiled->Release();
    return created;
}

// Grows a processor-side block to at least size bytes (the old contents are not kept).
bool growBlock(uint8_t*& block, size_t& blockSize, uint64_t size)
{
    if (blockSize >= size)
        return true;
    std::free(block);
    blockSize = 0;
    block = size <= SIZE_MAX ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size))) : nullptr;
    if (!block)
        return false;
    blockSize = static_cast<size_t>(size);
    return true;
}

ResourceResult ensureCrtResources(ID3D11Device* device, const CrtFrame& frame)
{
    CrtGpu& g = crtGpu;
    // Only the operations the chain dispatches have bytecode; the others are the reference's.
    SystemCompiler compiler;
    for (uint32_t operation = 0; operation < kCrtOperationCount; ++operation) {
        if (!g.shaders[operation] && crtShaderCode(operation).bytecode &&
            !createShader(device, operation, compiler, &g.shaders[operation]))
            return ResourceResult::Failed;
    }
    if (!g.finished) {
        const D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
        if (FAILED(device->CreateQuery(&desc, &g.finished)))
            return ResourceResult::Failed;
    }
    if (!g.paramsBuffer) {
        D3D11_BUFFER_DESC desc = {};
        desc.ByteWidth = sizeof(CrtParams);
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        if (FAILED(device->CreateBuffer(&desc, nullptr, &g.paramsBuffer)))
            return ResourceResult::Failed;
    }
    const uint64_t sw = frame.sourceWidth;
    const uint64_t sh = frame.sourceHeight;
    const uint64_t outputPixels = static_cast<uint64_t>(frame.outputWidth) * frame.outputHeight;
    const uint64_t paddedBytes = (sw + 2) * (sh + 2) * 4;
    const uint64_t indexedBytes = (sw * sh + 3) / 4 * 4;
    struct Wanted {
        GpuBuffer& buffer;
        uint64_t size;
        GpuBufferKind kind;
    };
    const Wanted wanted[] = {
        {g.work[0], paddedBytes, GpuBufferKind::Output},
        {g.work[1], paddedBytes, GpuBufferKind::Output},
        {g.work[2], paddedBytes, GpuBufferKind::Output},
        {g.work[3], paddedBytes, GpuBufferKind::Output},
        {g.mapBuffer, outputPixels * kMapWordsOnDevice * 4, GpuBufferKind::Quads},
        {g.resultBuffer, outputPixels * 4, GpuBufferKind::Output},
        {g.resultReadback, outputPixels * 4, GpuBufferKind::Readback},
        {g.chromaBuffer, (sw + sh) * 4, GpuBufferKind::Input},
        {g.paletteBuffer, 256 * 4, GpuBufferKind::Input},
        {g.indexedBuffer, indexedBytes, GpuBufferKind::Raw},
    };
    for (const Wanted& w : wanted) {
        const ResourceResult result = ensureGpuBuffer(device, w.buffer, w.size, w.kind);
        if (result != ResourceResult::Ready)
            return result;
    }
    if (frame.persistence) {
        for (const Wanted& w : {Wanted{g.historyBuffer, paddedBytes, GpuBufferKind::Input},
                                Wanted{g.historyReadback, paddedBytes, GpuBufferKind::Readback}}) {
            const ResourceResult result = ensureGpuBuffer(device, w.buffer, w.size, w.kind);
            if (result != ResourceResult::Ready)
                return result;
        }
    }

    // Indices are packed here every run; the map, a slice at a time, only when it changes.
    if (!growBlock(g.scratch, g.scratchSize, std::max(indexedBytes, kMapEntriesPerUpload * kMapWordsOnDevice * 4)))
        return ResourceResult::OutOfMemory;
    // The copies of the sent inputs, one block: indices, offsets, history (the largest size,
    // whether persistence is on or not, so switching it on needs nothing new).
    const uint64_t sentNeeded = indexedBytes + (sw + sh) * 4 + paddedBytes;
    if (g.sent.size < sentNeeded) {
        uint8_t* block = g.sent.indices;
        if (!growBlock(block, g.sent.size, sentNeeded)) {
            g.sent.indices = nullptr;
            return ResourceResult::OutOfMemory;
        }
        g.sent.indices = block;
        g.indexedBuffer.holdsSent = false;
        g.chromaBuffer.holdsSent = false;
        g.historyBuffer.holdsSent = false;
    }
    g.sent.chroma = reinterpret_cast<uint32_t*>(g.sent.indices + indexedBytes);
    g.sent.history = g.sent.chroma + sw + sh;
    return ResourceResult::Ready;
}

// Sends data (size bytes) into buffer unless buffer already holds it, as told by sent, the copy
// of what was sent last; afterwards sent is data.
void sendIfChanged(ID3D11DeviceContext* context, GpuBuffer& buffer, void* sent, const void* data, size_t size)
{
    if (buffer.holdsSent && std::memcmp(sent, data, size) == 0)
        return;
    context->UpdateSubresource(buffer.buffer, 0, nullptr, data, 0, 0);
    if (sent != data)
        std::memcpy(sent, data, size);
    buffer.holdsSent = true;
}

void uploadInputs(ID3D11DeviceContext* context, const CrtFrame& frame)
{
    CrtGpu& g = crtGpu;
    // The map is the one large upload; it is sent only when the preparation rebuilt it or
    // its buffer was made anew.
    if (!g.mapBuffer.holdsSent || g.uploadedGeneration != frame.mapGeneration) {
        auto* words = reinterpret_cast<uint32_t*>(g.scratch);
        const size_t entries = g.mapBuffer.size / (kMapWordsOnDevice * 4);
        for (size_t first = 0; first < entries; first += kMapEntriesPerUpload) {
            const size_t count = std::min<size_t>(kMapEntriesPerUpload, entries - first);
            for (size_t n = 0; n < count; ++n) {
                const CrtMapEntry& entry = frame.map[first + n];
                words[4 * n] = entry.index;
                words[4 * n + 1] = entry.w00 | static_cast<uint32_t>(entry.w10) << 16;
                words[4 * n + 2] = entry.w01 | static_cast<uint32_t>(entry.w11) << 16;
                words[4 * n + 3] = 0;
            }
            const UINT entryBytes = static_cast<UINT>(kMapWordsOnDevice * 4);
            const D3D11_BOX slice = {static_cast<UINT>(first) * entryBytes, 0, 0,
                                     static_cast<UINT>(first + count) * entryBytes, 1, 1};
            context->UpdateSubresource(g.mapBuffer.buffer, 0, &slice, g.scratch, 0, 0);
        }
        g.uploadedGeneration = frame.mapGeneration;
        g.mapBuffer.holdsSent = true;
    }
    sendIfChanged(context, g.paletteBuffer, g.sent.palette, frame.palette, sizeof g.sent.palette);

    // The shader reads the indices a word at a time, rows back to back; the tail of the last
    // word is zero.
    std::memset(g.scratch, 0, g.indexedBuffer.size);
    for (uint32_t row = 0; row < frame.sourceHeight; ++row)
        std::memcpy(g.scratch + static_cast<size_t>(row) * frame.sourceWidth,
                    frame.pixels + static_cast<size_t>(row) * frame.sourcePitch, frame.sourceWidth);
    sendIfChanged(context, g.indexedBuffer, g.sent.indices, g.scratch, g.indexedBuffer.size);

    if (frame.chromaticSeparation) {
        // Packed in the copy itself when it differs: the two tables are one buffer.
        const size_t columnBytes = static_cast<size_t>(frame.sourceWidth) * 4;
        const size_t rowBytes = static_cast<size_t>(frame.sourceHeight) * 4;
        const uint8_t* sentBytes = reinterpret_cast<const uint8_t*>(g.sent.chroma);
        if (!g.chromaBuffer.holdsSent || std::memcmp(sentBytes, frame.columnOffsets, columnBytes) != 0 ||
            std::memcmp(sentBytes + columnBytes, frame.rowOffsets, rowBytes) != 0) {
            std::memcpy(g.sent.chroma, frame.columnOffsets, columnBytes);
            std::memcpy(g.sent.chroma + frame.sourceWidth, frame.rowOffsets, rowBytes);
            g.chromaBuffer.holdsSent = false;
            sendIfChanged(context, g.chromaBuffer, g.sent.chroma, g.sent.chroma, columnBytes + rowBytes);
        }
    }
}

GpuBuffer* bufferFor(CrtBufferId id)
{
    CrtGpu& g = crtGpu;
    switch (id) {
    case CrtBufferId::Work0: return &g.work[0];
    case CrtBufferId::Work1: return &g.work[1];
    case CrtBufferId::Work2: return &g.work[2];
    case CrtBufferId::Work3: return &g.work[3];
    case CrtBufferId::History: return &g.historyBuffer;
    case CrtBufferId::Result: return &g.resultBuffer;
    case CrtBufferId::None: break;
    }
    return nullptr;
}

// The shader and the constant block stay bound for the whole run (every variant reads the same
// block), so a pass only binds its buffers.
void dispatchPass(ID3D11DeviceContext* context, const CrtParams& params, const CrtPass& pass)
{
    CrtGpu& g = crtGpu;
    const GpuBuffer* second = bufferFor(pass.second);
    ID3D11ShaderResourceView* views[7] = {
        bufferFor(pass.input)->view, second ? second->view : nullptr, g.mapBuffer.view,
        g.chromaBuffer.view, g.paletteBuffer.view, g.indexedBuffer.view, g.historyBuffer.view};
    ID3D11UnorderedAccessView* output = bufferFor(pass.output)->writeView;
    context->CSSetShader(g.shaders[pass.operation], nullptr, 0);
    context->CSSetShaderResources(0, 7, views);
    context->CSSetUnorderedAccessViews(0, 1, &output, nullptr);
    const CrtGroupCount groups = crtPassGroups(params, pass.operation);
    context->Dispatch(groups.x, groups.y, 1);

    // A buffer written here is read by the next pass; Direct3D refuses to bind it for reading
    // while it is still bound for writing.
    ID3D11UnorderedAccessView* noOutput = nullptr;
    context->CSSetUnorderedAccessViews(0, 1, &noOutput, nullptr);
}

int64_t counterNow()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Waits until the device has run everything recorded so far. Map() would wait too, but Wine's
// Direct3D waits by spinning, and where the shader itself runs on the processor (llvmpipe) the
// spinning thread takes a core from the rasterizer: a chain took twice as long. So the wait
// asks an event query and mostly sleeps a millisecond between asks (the program runs with
// timeBeginPeriod(1)), leaving the cores to the work; around the time the last run's wait took,
// when the picture is about to be ready, and in the first moments (a real GPU is usually done
// by then) it only yields the processor to any thread ready to run. False when the device is lost.
bool waitUntilFinished(ID3D11DeviceContext* context)
{
    CrtGpu& g = crtGpu;
    context->End(g.finished);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const int64_t window = frequency.QuadPart * kYieldingMicroseconds / 1000000;
    const int64_t start = counterNow();
    for (;;) {
        const HRESULT state = context->GetData(g.finished, nullptr, 0, 0);
        const int64_t waited = counterNow() - start;
        if (state == S_OK) {
            g.lastWaitTicks = waited;
            return true;
        }
        if (FAILED(state))
            return false;
        if (waited < window || (waited > g.lastWaitTicks - window && waited < g.lastWaitTicks + window))
            SwitchToThread();
        else
            Sleep(1);
    }
}

bool readBack(ID3D11DeviceContext* context, const CrtFrame& frame)
{
    CrtGpu& g = crtGpu;
    context->CopyResource(g.resultReadback.buffer, g.resultBuffer.buffer);
    if (!waitUntilFinished(context))
        return false;
    D3D11_MAPPED_SUBRESOURCE result = {};
    if (FAILED(context->Map(g.resultReadback.buffer, 0, D3D11_MAP_READ, 0, &result)))
        return false;
    D3D11_MAPPED_SUBRESOURCE history = {};
    if (frame.persistence && FAILED(context->Map(g.historyReadback.buffer, 0, D3D11_MAP_READ, 0, &history))) {
        context->Unmap(g.resultReadback.buffer, 0);
        return false;
    }
    std::memcpy(frame.output, result.pData, g.resultReadback.size);
    context->Unmap(g.resultReadback.buffer, 0);
    if (frame.persistence) {
        std::memcpy(frame.history, history.pData, g.historyReadback.size);
        std::memcpy(g.sent.history, history.pData, g.historyReadback.size);
        g.historyBuffer.holdsSent = true; // it got the same picture on the device
        context->Unmap(g.historyReadback.buffer, 0);
    }
    return true;
}

bool failRun()
{
    reportGpuFailure();
    return false;
}

bool failForMemory(const CrtFrame& frame)
{
    reportOutOfMemory(frame.outputWidth, frame.outputHeight);
    return false;
}

} // namespace

bool runCrtChain(const CrtFrame& frame)
{
    CrtGpu& g = crtGpu;
    g.lastRunOk = false;
    ID3D11Device* device = presenterDevice();
    ID3D11DeviceContext* context = presenterContext();
    if (!device || !context || !presenterReady() || device->GetFeatureLevel() < D3D_FEATURE_LEVEL_11_0)
        return failRun();
    if (g.failed)
        return failRun();
    const ResourceResult resources = ensureCrtResources(device, frame);
    if (resources != ResourceResult::Ready) {
        g.failed = true;
        return resources == ResourceResult::OutOfMemory ? failForMemory(frame) : failRun();
    }
    uploadInputs(context, frame);

    // One constant block for every pass: the shader variant, not the block, says which pass
    // runs, so the block is sent once per run.
    const CrtParams params = crtMakeParams(frame);
    if (!g.sent.paramsSent || std::memcmp(&g.sent.params, &params, sizeof params) != 0) {
        context->UpdateSubresource(g.paramsBuffer, 0, nullptr, &params, 0, 0);
        g.sent.params = params;
        g.sent.paramsSent = true;
    }
    context->CSSetConstantBuffers(0, 1, &g.paramsBuffer);
    const CrtPassPlan plan = crtPlanPasses(frame);
    for (uint32_t i = 0; i < plan.count; ++i) {
        if (!g.shaders[plan.passes[i].operation]) { // a pass the header has no bytecode for
            g.failed = true;
            return failRun();
        }
    }
    for (uint32_t i = 0; i < plan.count; ++i) {
        const CrtPass& pass = plan.passes[i];
        // A reset history is not read. Otherwise the device usually holds it already: the
        // last run left its own result there, and the history read back since is unchanged.
        if (pass.keepsHistory && !frame.persistenceReset)
            sendIfChanged(context, g.historyBuffer, g.sent.history, frame.history, g.historyBuffer.size);
        dispatchPass(context, params, pass);
        if (pass.keepsHistory) {
            context->CopyResource(g.historyReadback.buffer, bufferFor(pass.output)->buffer);
            context->CopyResource(g.historyBuffer.buffer, bufferFor(pass.output)->buffer);
            g.historyBuffer.holdsSent = false; // until the readback fills in its copy
        }
    }
    // Leave nothing of the chain bound for the presenter's own work on the context.
    ID3D11ShaderResourceView* noViews[7] = {};
    ID3D11Buffer* noParams = nullptr;
    context->CSSetShaderResources(0, 7, noViews);
    context->CSSetConstantBuffers(0, 1, &noParams);
    context->CSSetShader(nullptr, nullptr, 0);
    if (!readBack(context, frame)) {
        g.failed = true;
        return failRun();
    }
    g.lastRunOk = true;
    return true;
}

void releaseCrtResources()
{
    CrtGpu& g = crtGpu;
    releaseGpuBuffer(g.indexedBuffer);
    releaseGpuBuffer(g.paletteBuffer);
    releaseGpuBuffer(g.chromaBuffer);
    releaseGpuBuffer(g.mapBuffer);
    releaseGpuBuffer(g.resultReadback);
    releaseGpuBuffer(g.resultBuffer);
    releaseGpuBuffer(g.historyReadback);
    releaseGpuBuffer(g.historyBuffer);
    for (GpuBuffer& work : g.work)
        releaseGpuBuffer(work);
    releaseCom(g.paramsBuffer);
    releaseCom(g.finished);
    for (ID3D11ComputeShader*& shader : g.shaders)
        releaseCom(shader);
    std::free(g.scratch);
    g.scratch = nullptr;
    g.scratchSize = 0;
    std::free(g.sent.indices);
    g.sent = {};
    g.failed = false;
    g.lastRunOk = false;
}

CrtMemory crtGpuMemory()
{
    const CrtGpu& g = crtGpu;
    return {g.deviceBytes, g.peakDeviceBytes, g.scratchSize + g.sent.size};
}

bool crtLastRunOk()
{
    return crtGpu.lastRunOk;
}
