// The rules every generated class follows on its own: QueryInterface, the checks a
// proxy makes on what it receives, and the two factories.

#include <gtest/gtest.h>

#include "remote/NorvInterfaces.h"
#include "remote/QuorvelFactories.h"
#include "support/RawPeer.h"

namespace {

// Checks, with no connection at all, what each generated class does on its own. It covers which
// interface IDs a proxy, stub and skeleton accept in QueryInterface, and which answers a proxy's
// AnswerReceived refuses by interface, method kind or body length. It also checks the method-kind
// tables and which class IDs each of the two factories can build. Each check is the return code of
// one direct call on an object made by RpcMake or by a factory.
TEST(GeneratedClasses, QueryInterfaceAnswersForTheirOwnInterfacesOnly) {
    auto proxy = RpcMake<CNorvResMixerProxy>();
    auto stub = RpcMake<CNorvResMixerStub>();
    auto skeleton = RpcMake<CNorvResMixerSkeleton>();
    const GUID other = INorvKeepAlive::IID;
    struct Case {
        IRpcUnknown* object;
        const GUID* iid;
        RpcResult expected;
    };
    // The proxy is converted through its INorvResMixer base, which fixes the path to IRpcUnknown;
    // the stub and skeleton convert directly.
    IRpcUnknown* p = static_cast<INorvResMixer*>(proxy.Get());
    IRpcUnknown* st = stub.Get();
    IRpcUnknown* sk = skeleton.Get();
    // The proxy accepts its interface, IRpcUnknown and IRpcProxy. The stub accepts IRpcStub and
    // IRpcUnknown but not the mixer interface. The skeleton accepts the mixer interface and
    // IRpcUnknown but not IRpcProxy. A null interface ID gives E_INVALIDARG rather than
    // RPC_E_NO_INTERFACE.
    const std::vector<Case> cases = {
        {p, &INorvResMixer::IID, 0},    {p, &IID_IRpcUnknown, 0},      {p, &IID_IRpcProxy, 0},
        {p, &IID_IRpcStub, RPC_E_NO_INTERFACE}, {p, &other, RPC_E_NO_INTERFACE}, {p, nullptr, E_INVALIDARG},
        {st, &IID_IRpcStub, 0},         {st, &IID_IRpcUnknown, 0},     {st, &INorvResMixer::IID, RPC_E_NO_INTERFACE},
        {sk, &INorvResMixer::IID, 0},   {sk, &IID_IRpcUnknown, 0},     {sk, &IID_IRpcProxy, RPC_E_NO_INTERFACE},
    };
    for (const auto& c : cases) {
        void* out = nullptr;
        EXPECT_EQ(c.object->QueryInterface(c.iid, &out), c.expected);
        // Each successful query adds a reference, so it is released through the same object to
        // keep the count level.
        if (RpcSucceeded(c.expected)) {
            ASSERT_NE(out, nullptr);
            static_cast<IRpcUnknown*>(c.object)->Release();
        }
    }
    void* out = nullptr;
    // A null out pointer is refused with E_INVALIDARG even for an interface the proxy does
    // support.
    EXPECT_EQ(proxy->QueryInterface(&INorvResMixer::IID, nullptr), E_INVALIDARG);
    // The skeleton implements the mixer methods only as E_NOTIMPL.
    EXPECT_EQ(skeleton->SetVolume(1, 2), E_NOTIMPL);
    (void)out;
}

TEST(GeneratedClasses, ProxyRefusesAnswersForOtherInterfacesOneWayAndUnknownMethods) {
    auto proxy = RpcMake<CNorvResMixerProxy>();
    struct Case {
        std::uint32_t method;
        GUID iid;
        RpcResult expected;
    };
    // An answer naming another interface gives E_NOINTERFACE, which is a different code from
    // QueryInterface's RPC_E_NO_INTERFACE. An answer to one-way method 4 gives E_FAIL. Method 12,
    // past the last, and method 0 both give E_NOTIMPL.
    const std::vector<Case> cases = {
        {1, INorvKeepAlive::IID, E_NOINTERFACE},
        {4, INorvResMixer::IID, E_FAIL},   // one-way
        {12, INorvResMixer::IID, E_NOTIMPL},
        {0, INorvResMixer::IID, E_NOTIMPL},
        {5, INorvResMixer::IID, 0},        // two-way, but no call is waiting for it: dropped quietly
    };
    for (const auto& c : cases) {
        // Every case carries the same four zero bytes and call number, so only the method and
        // interface differ between cases.
        const Bytes body = CallBody(c.method, c.iid, 0xF0000000, {0, 0, 0, 0});
        EXPECT_EQ(proxy->AnswerReceived(1, body.data(), static_cast<std::uint32_t>(body.size())), c.expected)
            << "method " << c.method;
    }
    // Ten bytes cannot even hold a 16-byte GUID, so the header check fails with E_FAIL before any
    // method lookup.
    const Bytes shortBody(10, 0);
    EXPECT_EQ(proxy->AnswerReceived(1, shortBody.data(), 10), E_FAIL);
}

TEST(GeneratedClasses, MethodKindsFollowTheTables) {
    // Methods 6 and 11 are one-way, and 12 is past the end; this matches AnswerReceived refusing
    // method 12 as E_NOTIMPL.
    EXPECT_EQ(INorvResMixer::MethodKind(5), RPC_TWOWAY);
    EXPECT_EQ(INorvResMixer::MethodKind(6), RPC_ONEWAY);
    EXPECT_EQ(INorvResMixer::MethodKind(11), RPC_ONEWAY);
    EXPECT_EQ(INorvResMixer::MethodKind(12), RPC_NO_METHOD);
    EXPECT_EQ(IQuorvelSceneSink::MethodKind(9), RPC_ONEWAY);
    EXPECT_EQ(INorvMonitorManager::MethodKind(3), RPC_TWOWAY);
}

TEST(Factories, TheFirstKnowsTenClassesAndTheSecondOnlyTheScene) {
    auto first = CreateQuorvelFactory();
    auto second = CreateQuorvelSceneFactory();
    // Each of these ten class IDs must yield an object, a proxy and a stub from the first factory,
    // and nothing from the second.
    const std::vector<GUID> firstClasses = {
        INorvKeepAlive::CLSID,       INorvMonitorManager::CLSID,   IQuorvelResourceSink::CLSID,
        IQuorvelEventSink::CLSID,    IQuorvelAtomicLoadingSink::CLSID, INorvObjectMonitor::CLSID,
        INorvVoiceMonitor::CLSID,    INorvAtomicLoadingMonitor::CLSID, IQuorvelWindowNotifySink::CLSID,
        INorvResMixer::CLSID,
    };
    for (const GUID& clsid : firstClasses) {
        RpcPtr<IRpcUnknown> object;
        RpcPtr<IRpcProxy> proxy;
        RpcPtr<IRpcStub> stub;
        EXPECT_EQ(first->CreateObject(&clsid, &IID_IRpcUnknown, object.PutVoid()), 0) << GuidToString(clsid);
        EXPECT_EQ(first->CreateProxy(&clsid, &IID_IRpcProxy, proxy.PutVoid()), 0) << GuidToString(clsid);
        EXPECT_EQ(first->CreateStub(&clsid, &IID_IRpcStub, stub.PutVoid()), 0) << GuidToString(clsid);
        // out starts non-null (its own address), so the check below shows that a failing creation
        // clears it.
        void* out = &out;
        EXPECT_EQ(second->CreateStub(&clsid, &IID_IRpcStub, &out), RPC_E_UNKNOWN_CLASS);
        EXPECT_EQ(out, nullptr);
    }
    RpcPtr<IRpcStub> sceneStub;
    // The scene sink's class exists only in the second factory, and the first factory does not
    // know it.
    EXPECT_EQ(second->CreateStub(&IQuorvelSceneSink::CLSID, &IID_IRpcStub, sceneStub.PutVoid()), 0);
    void* out = nullptr;
    EXPECT_EQ(first->CreateStub(&IQuorvelSceneSink::CLSID, &IID_IRpcStub, &out), RPC_E_UNKNOWN_CLASS);
    // A null class ID, a null interface ID and a null out pointer are each refused with
    // E_INVALIDARG.
    EXPECT_EQ(first->CreateStub(nullptr, &IID_IRpcStub, &out), E_INVALIDARG);
    EXPECT_EQ(first->CreateStub(&INorvResMixer::CLSID, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(first->CreateStub(&INorvResMixer::CLSID, &IID_IRpcStub, nullptr), E_INVALIDARG);
    // A creation whose query fails lets the new object go and reports the query's result.
    EXPECT_EQ(first->CreateStub(&INorvResMixer::CLSID, &IID_IRpcProxy, &out), RPC_E_NO_INTERFACE);
}

}  // namespace
