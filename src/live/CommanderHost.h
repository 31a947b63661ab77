#pragma once
// What a commander needs of the project document: whether the engine is linked,
// a way to open engine objects over that link, the thread that makes engine calls,
// and the editor settings.

#include "base/ProjectDocument.h"
#include "connection/ConnectionDocument.h"
#include "live/EngineCallThread.h"
#include "transport/RpcGuid.h"

struct ICommanderHost : IProjectDocument {
    virtual EConnectionState ConnectionState() const = 0;
    // Opens an engine object for the calling thread.
    virtual RpcResult CreateRemoteObject(const GUID& classId, const GUID& interfaceId, void** out) = 0;
    // Where the polled commanders' engine calls run; none runs them on the caller's thread.
    virtual CEngineCallThread* EngineCallThread() { return nullptr; }

protected:
    ~ICommanderHost() = default;
};
