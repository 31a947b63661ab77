#pragma once
// What the mixer's model needs of the project beyond its modified flag: the engine
// object that mixes resources, and the Output viewer for the coherence report.

#include <string>

class CResMixerCommander;

struct IMixerHost {
    // None before the project's commanders exist.
    virtual CResMixerCommander* MixerCommander() const = 0;
    virtual void AppendOutput(const std::string& text, bool show) = 0;

protected:
    ~IMixerHost() = default;
};
