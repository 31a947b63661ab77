#include "cli/ConnectOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cli/CliCommands.h"
#include "connection/ConnectionWorker.h"
#include "remote/NorvInterfaces.h"

namespace {

bool ParsePolls(const std::string& text, ConnectOptions* o) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, end - start);
        if (name == "voices") o->bPollVoices = true;
        else if (name == "objects") o->bPollObjects = true;
        else if (name == "loaded") o->bPollLoaded = true;
        else return false;
        start = end + 1;
    }
    return true;
}

bool ParseKinds(const std::string& text, std::vector<std::uint32_t>* kinds) {
    if (text == "all") {
        *kinds = {NORV_LISTENER_EVENTS, NORV_LISTENER_RESOURCES, NORV_LISTENER_ATOMIC_LOADING, NORV_LISTENER_MIXER,
                  NORV_LISTENER_SCENE};
        return true;
    }
    kinds->clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, end - start);
        if (name == "events") kinds->push_back(NORV_LISTENER_EVENTS);
        else if (name == "resources") kinds->push_back(NORV_LISTENER_RESOURCES);
        else if (name == "loading") kinds->push_back(NORV_LISTENER_ATOMIC_LOADING);
        else if (name == "mixer") kinds->push_back(NORV_LISTENER_MIXER);
        else if (name == "scene") kinds->push_back(NORV_LISTENER_SCENE);
        else return false;
        start = end + 1;
    }
    return true;
}

int Usage(const std::string& text) {
    std::fprintf(stderr, "quorvel-cli: %s (see --help)\n", text.c_str());
    return CLI_USAGE;
}

}  // namespace

int ParseConnect(const std::vector<std::string>& args, ConnectOptions* o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--accept-version-mismatch") {
            o->bAcceptMismatch = true;
        } else if (a == "--json") {
            o->bJson = true;
        } else if (a == "--address" && hasValue) {
            o->csAddress = args[++i];
        } else if (a == "--port" && hasValue) {
            o->csPort = args[++i];
        } else if (a == "--local-port" && hasValue) {
            const std::string& v = args[++i];
            o->lLocalPort = std::atoi(v.c_str());
            if (o->lLocalPort < 0 || o->lLocalPort > 65535 || std::to_string(o->lLocalPort) != v)
                return Usage("not a local port: " + v);
        } else if (a == "--for-seconds" && hasValue) {
            o->rSeconds = std::atof(args[++i].c_str());
            if (o->rSeconds <= 0) return Usage("not a number of seconds: " + args[i]);
        } else if (a == "--project" && hasValue) {
            o->csProject = args[++i];
        } else if (a == "--save-project" && hasValue) {
            o->csSaveProject = args[++i];
        } else if (a == "--poll" && hasValue) {
            if (!ParsePolls(args[++i], o)) return Usage("not a list of voices,objects,loaded: " + args[i]);
        } else if (a == "--interval-ms" && hasValue) {
            const std::string& v = args[++i];
            o->nIntervalMs = std::atoi(v.c_str());
            if (o->nIntervalMs < 10 || o->nIntervalMs > 3600000 || std::to_string(o->nIntervalMs) != v)
                return Usage("not an interval of 10 to 3600000 ms: " + v);
        } else if (a == "--connect-timeout" && hasValue) {
            const double seconds = std::atof(args[++i].c_str());
            if (!(seconds > 0 && seconds <= 3600)) return Usage("not a number of seconds from 0 to 3600: " + args[i]);
            o->ulConnectTimeoutMs = static_cast<std::uint32_t>(seconds * 1000);
        } else if (a == "--save-to-editor") {
            o->bSaveToEditor = true;
        } else if (a == "--lcb" && hasValue) {
            o->csLcb = args[++i];
        } else if (a == "--capture" && hasValue) {
            o->csCapture = args[++i];
        } else if (a == "--accept-callbacks-from" && hasValue) {
            o->csCallbacksFrom = args[++i];
            if (!ParseCallbacksFrom(*o->csCallbacksFrom, nullptr) || o->csCallbacksFrom->empty())
                return Usage("not \"any\" or a dotted IPv4 address: " + *o->csCallbacksFrom);
        } else if (a == "--reconnect") {
            o->bReconnect = true;
        } else if (a == "--mix") {
            o->bMix = true;
            if (hasValue && args[i + 1].rfind("--", 0) != 0) o->csMixPreset = args[++i];
        } else if (a == "--log" && hasValue) {
            if (!ParseKinds(args[++i], &o->logKinds)) return Usage("not a list of events,resources,loading,mixer,scene: " + args[i]);
        } else if (a.rfind("--", 0) != 0 && o->csRecord.empty()) {
            o->csRecord = a;
        } else {
            return Usage("connect: unknown option or missing value: " + a);
        }
    }
    if (!o->csRecord.empty() && !o->csAddress.empty()) return Usage("give a record name or --address, not both");
    if (o->csAddress.empty() != o->csPort.empty()) return Usage("--address and --port go together");
    if (o->bSaveToEditor && !o->bMix) return Usage("--save-to-editor goes with --mix");
    return CLI_OK;
}

