/*
 * Each row macro below turns one table row into one piece of code, and RPC_REMOTE_INTERFACE
 * expands the same table once for each piece. The pure declarations, kind lookup, server dispatch,
 * proxy forwarders, skeleton bodies and answer decoder therefore cannot drift apart. A row macro
 * uses only the columns it needs. Both directions key on the row's number: the proxy writes it
 * into the call header, and MethodKind, Serve and DecodeAnswer switch on it, sending numbers
 * missing from the table to their defaults.
 */
#pragma once
// Declares a remote interface from one table of its methods, and derives from that
// table the interface itself, its proxy, its stub and a served-object skeleton
// whose methods all answer E_NOTIMPL (C...Skeleton).
//
// A method table is a macro taking M and listing, per method in number order:
//   M(number, TWOWAY or ONEWAY, Name, (parameters), (argument names))
// The parameters' C++ types decide their wire encoding (see RpcParam.h); the
// order of the parameters is the wire order.

#include "remote/RpcProxy.h"
#include "remote/RpcStub.h"

// The parenthesised parameters column becomes the declaration's parameter list as written, so
// (std::uint32_t id, std::int32_t* out) declares Name(std::uint32_t id, std::int32_t* out) = 0.
#define RPC_X_PURE(n, kind, name, params, args) virtual RpcResult name params = 0;
// Pastes the kind onto RPC_, so TWOWAY yields RPC_TWOWAY; the proxy's AnswerReceived drops answers
// to ONEWAY methods and treats RPC_NO_METHOD as E_NOTIMPL.
#define RPC_X_KIND(n, kind, name, params, args) \
    case n:                                     \
        return RPC_##kind;
// The cast fixes the member's exact signature, which picks one overload if the name is overloaded.
// Its type RpcResult (I::*)(params) is what TRpcMethodTraits unpacks into the parameter list that
// decides the encoding; every expansion site declares Self as I, so the pointer is to the
// interface's member.
#define RPC_X_MEMBER(name, params) static_cast<RpcResult(Self::*) params>(&Self::name)
// The template keyword is needed because Stub is a template parameter of Serve; the kind goes in
// as a template argument, and the member pointer selects which of the object's virtuals is served.
#define RPC_X_SERVE(n, kind, name, params, args) \
    case n:                                      \
        return stub.template Serve<RPC_##kind>(object, RPC_X_MEMBER(name, params), call, values);
// The argument-names column becomes the call's argument list: M(3, TWOWAY, GetId, (const char*
// key, std::int32_t* out), (key, out)) gives Call<3, RPC_TWOWAY, RpcResult (I::*)(const char*,
// std::int32_t*)>(key, out). this->template is required because Call lives in the dependent base
// TRpcProxy<I>.
#define RPC_X_PROXY(n, kind, name, params, args) \
    RpcResult name params override { return this->template Call<n, RPC_##kind, decltype(RPC_X_MEMBER(name, params))> args; }
#define RPC_X_NOTIMPL(n, kind, name, params, args) \
    RpcResult name params override { return E_NOTIMPL; }
// Hands the row's signature to the proxy's static decoder, so an answer body can be decoded with
// no proxy or connection.
#define RPC_X_DECODE(n, kind, name, params, args) \
    case n:                                       \
        return TRpcProxy<Self>::template DecodeAnswer<decltype(RPC_X_MEMBER(name, params))>(values);

#define RPC_REMOTE_INTERFACE(I, C, CLSID_TEXT, IID_TEXT, METHODS)                                            \
    struct I : IRpcUnknown {                                                                                 \
        using Self = I;                                                                                      \
        static constexpr GUID IID = MakeGuid(IID_TEXT);                                                      \
        static constexpr GUID CLSID = MakeGuid(CLSID_TEXT);                                                  \
        METHODS(RPC_X_PURE)                                                                                  \
        static constexpr ERpcMethodKind MethodKind(std::uint32_t method) {                                   \
            switch (method) {                                                                                \
                METHODS(RPC_X_KIND)                                                                          \
            default:                                                                                         \
                return RPC_NO_METHOD;                                                                        \
            }                                                                                                \
        }                                                                                                    \
        template <class Stub>                                                                                \
        static RpcResult Serve(Stub& stub, Self* object, const CRpcCallHeader& call, CRpcStream& values) {   \
            switch (call.ulMethod) {                                                                         \
                METHODS(RPC_X_SERVE)                                                                         \
            default:                                                                                         \
                return E_NOTIMPL;                                                                            \
            }                                                                                                \
        }                                                                                                    \
        /* Decodes the values of an answer to method `method` and discards them. */                          \
        static RpcResult DecodeAnswer(std::uint32_t method, CRpcStream& values);                             \
    };                                                                                                       \
    class C##Proxy final : public TRpcProxy<I> {                                                             \
    public:                                                                                                  \
        using Self = I;                                                                                      \
        METHODS(RPC_X_PROXY)                                                                                 \
    };                                                                                                       \
    using C##Stub = TRpcStub<I>;                                                                             \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wunused-parameter\"") class C##Skeleton \
        : public TRpcServedObject<I> {                                                                       \
    public:                                                                                                  \
        using Self = I;                                                                                      \
        METHODS(RPC_X_NOTIMPL)                                                                               \
    };                                                                                                       \
    _Pragma("GCC diagnostic pop") inline RpcResult I::DecodeAnswer(std::uint32_t method, CRpcStream& values) { \
        switch (method) {                                                                                    \
            METHODS(RPC_X_DECODE)                                                                            \
        default:                                                                                             \
            return E_NOTIMPL;                                                                                \
        }                                                                                                    \
    }
