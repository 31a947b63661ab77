/*
 * Gives the fuzzers one shared RPC instance and frames built from raw input. FuzzInstance builds
 * the instance once, registering two factories, starting it, registering the first caller's thread
 * and registering one SilentSource under all five source interfaces; later calls return the same
 * pointer. SilentSource succeeds on every callback except UpdateScene and AddZone, whose results
 * depend on what was decoded.
 */
#include "FuzzSupport.h"

#include <cstring>

#include "transport/RpcFrame.h"

namespace {

class SilentSource : public IEventSource,
                     public IResourceSource,
                     public IAtomicLoadingSource,
                     public IMixerNoticeSource,
                     public ISceneSource {
public:
    RpcResult OnEvent(std::uint32_t, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    RpcResult OnResource(std::uint32_t, std::uint32_t, std::int32_t) override { return 0; }
    RpcResult OnAtomicLoading(std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    RpcResult PostToTargets(std::uint32_t, std::uint32_t) override { return 0; }
    RpcResult UpdateScene(const TRpcArray<CPropSceneObjectRecord>& objects, const CVec3&, std::int32_t,
                          const CVec2&, const CVec2&) override {
        // Touch what was decoded so the sanitizers see every byte of it.
        std::uint32_t sum = 0;
        for (const auto& o : objects)
            for (std::uint32_t p = 0; p < o.m_ulPathCount; ++p) sum += o.m_ulVertexCount[p];
        // Sums the vertex counts of every path; two paths of 40 vertices give 80 and return
        // E_FAIL, while 64 or fewer return success.
        return sum > 64 ? E_FAIL : 0;
    }
    RpcResult AddZone(const CPropZoneRecord& zone, std::int32_t) override {
        // Returns 1 only for a zone with neither vertices nor occluders.
        return zone.m_vertices.Count() + zone.m_occluders.Count() > 0 ? 0 : 1;
    }
    RpcResult RemoveZone(std::int32_t) override { return 0; }
    RpcResult AddPortal(const CPropPortalRecord&, std::int32_t) override { return 0; }
    RpcResult RemovePortal(std::int32_t) override { return 0; }
    RpcResult SetOccluderValue(std::int32_t, std::int32_t, float) override { return 0; }
    RpcResult RenameOccluder(std::int32_t, std::int32_t) override { return 0; }
};

}  // namespace

CRpcInstance* FuzzInstance() {
    // The lambda runs once, on the first call, and the instance then lives for the rest of the
    // program.
    static RpcPtr<CRpcInstance> instance = [] {
        auto i = CRpcInstance::Create();
        i->RegisterFactory(CreateQuorvelFactory().Get());
        i->RegisterFactory(CreateQuorvelSceneFactory().Get());
        i->Start(0, RPC_PRIORITY_NORMAL);
        // Only the thread making the first call is registered here.
        i->RegisterThread();
        // Static, so the registered pointer stays valid for as long as the instance does.
        static SilentSource source;
        auto& cookies = CSourceCookies::Instance();
        cookies.Register<IEventSource>(&source);
        cookies.Register<IResourceSource>(&source);
        cookies.Register<IAtomicLoadingSource>(&source);
        cookies.Register<IMixerNoticeSource>(&source);
        cookies.Register<ISceneSource>(&source);
        return i;
    }();
    return instance.Get();
}

RpcPtr<CRpcBuffer> FuzzFrame(const std::uint8_t* data, std::size_t size) {
    auto frame = CRpcBuffer::CreateCopy(data, static_cast<std::uint32_t>(size), true);
    if (frame) {
        // Overwrites the copy's first eight bytes with the data frame tag and the input's whole
        // size as the length.
        RpcStore32(frame->Storage(), FRAME_DATA);
        RpcStore32(frame->Storage() + 4, static_cast<std::uint32_t>(size));
    }
    return frame;
}
